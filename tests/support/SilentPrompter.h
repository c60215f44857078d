#pragma once

#include "discovery/core/Prompter.h"

namespace quarnel::test {

// Answers every message with Ok and keeps nothing: for runs that show thousands of them.
class SilentPrompter final : public Prompter
{
public:
    PromptAnswer Show(const PromptMessage&) override { return PromptAnswer::Ok; }
};

} // namespace quarnel::test
