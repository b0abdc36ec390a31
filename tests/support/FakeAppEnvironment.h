#pragma once

// The root window's environment built from a fake machine state.

#include "FakeNetworkState.h"

#include "app/ContentView.h"

namespace fakes {

inline AppEnvironment appEnvironment(const FakeNetworkState &state,
                                     std::shared_ptr<platform::UserDefaults> defaults
                                     = std::make_shared<platform::MemoryUserDefaults>())
{
    AppEnvironment env;
    env.defaults = std::move(defaults);
    env.monitorReaders = state.readers();
    env.tools = state.tools;
    return env;
}

} // namespace fakes
