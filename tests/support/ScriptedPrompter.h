#pragma once

#include "discovery/core/Prompter.h"

#include <deque>
#include <functional>
#include <map>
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
        if (during) {
            during(message);
        }
        if (m_answers.empty()) {
            return PromptAnswer::Ok;
        }
        const PromptAnswer next = m_answers.front();
        m_answers.pop_front();
        return next;
    }

    // A posted message stays open until it is withdrawn or the user closes it (CloseAll).
    PromptHandle Post(const PromptMessage& message) override
    {
        m_shown.push_back(message);
        const PromptHandle handle{++m_lastHandle};
        m_posted.emplace(handle, message);
        return handle;
    }
    bool IsShowing(PromptHandle handle) const override { return m_posted.count(handle) > 0; }
    void Withdraw(PromptHandle handle) override
    {
        const auto it = m_posted.find(handle);
        if (it != m_posted.end()) {
            m_withdrawn.push_back(it->second);
            m_posted.erase(it);
        }
    }
    void CloseAll() { m_posted.clear(); }
    size_t OpenCount() const { return m_posted.size(); }

    const std::vector<PromptMessage>& Shown() const { return m_shown; }
    const std::vector<PromptMessage>& Withdrawn() const { return m_withdrawn; }

    // Runs while a message is showing, as datagrams and timers do in a real box's own loop.
    std::function<void(const PromptMessage&)> during;
    void Clear() { m_shown.clear(); }

private:
    std::deque<PromptAnswer> m_answers;
    std::vector<PromptMessage> m_shown;
    std::vector<PromptMessage> m_withdrawn;
    std::map<PromptHandle, PromptMessage> m_posted;
    uint64_t m_lastHandle = 0;
};

} // namespace quarnel::test
