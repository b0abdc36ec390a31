/*
 * Hands the command-line arguments to CorvaneApp::run and returns its exit code.
 */
#include "CorvaneApp.h"

int main(int argc, char **argv)
{
    return CorvaneApp::run(argc, argv);
}
