#pragma once

#include "ConfigCommandOptions.h"

namespace quarnel {

class CliPrompter;
class CQuarnelView;

// Runs `set`, `password` or `key` over the running view (adapter chosen, receive socket open):
// finds the gateway by a search, asks for the secrets it needs, configures it and prints the
// result. Returns the exit code: 0 done, 1 refused, 2 usage or invalid, 3 no answer.
int RunConfigCommand(CQuarnelView& view, CliPrompter& prompter, const ConfigCommandOptions& options);

} // namespace quarnel
