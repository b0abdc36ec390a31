#pragma once

// Application entry: sets up the theme and opens the window.
namespace CorvaneApp {
int run(int argc, char **argv);
}
