#pragma once

#include "discovery/core/Prompter.h"

#include <deque>
#include <vector>

namespace quarnel::test {

// Records every message shown and answers from a script (Ok when the script is empty).
class ScriptedPrompter final : public Prompter
{
public:
    void PushAnswer(PromptAnswer answer) { m_answers.push_back(answer); }

    PromptAnswer Show(const PromptMessage& message) override
    {
        m_shown.push_back(message);
        if (m_answers.empty()) {
            return PromptAnswer::Ok;
        }
        const PromptAnswer next = m_answers.front();
        m_answers.pop_front();
        return next;
    }

    const std::vector<PromptMessage>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    std::deque<PromptAnswer> m_answers;
    std::vector<PromptMessage> m_shown;
};

} // namespace quarnel::test
