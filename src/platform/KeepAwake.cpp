/*
 * A keep-awake whose tokens are empty, so asking always succeeds and idle sleep stays allowed.
 */
#include "KeepAwake.h"

namespace platform {

namespace {

class NoKeepAwake final : public KeepAwake {
public:
    std::unique_ptr<Token> begin(const QString &) override { return std::make_unique<Token>(); }
};

} // namespace

std::shared_ptr<KeepAwake> noKeepAwake()
{
    return std::make_shared<NoKeepAwake>();
}

} // namespace platform
