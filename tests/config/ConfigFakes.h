#pragma once

#include "config/core/ParamsSetupVer2Dialogs.h"
#include "config/core/ParamsSetupVer2Form.h"
#include "device/MacAddress.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarnel::test {

// The widgets as the logic sees them: ReadFields returns `controls`, ShowFields copies into it.
class FakeForm final : public ParamsSetupVer2Form
{
public:
    ParamsVer2Fields ReadFields() const override { return controls; }
    void ShowFields(const ParamsVer2Fields& fields) override
    {
        controls = fields;
        ++shown;
    }
    void SetHostnameHint(const std::string& text) override { hint = text; }
    void SetAddressTexts(const AddressTexts& texts) override
    {
        controls.ip = texts.ip;
        controls.netmask = texts.netmask;
        controls.gateway = texts.gateway;
    }
    void SetDnsTexts(const std::string& dns1, const std::string& dns2) override
    {
        controls.dns1 = dns1;
        controls.dns2 = dns2;
    }
    void Finish(bool accepted) override { result = accepted; }

    ParamsVer2Fields controls;
    int shown = 0;
    std::string hint;
    std::optional<bool> result; // none while the dialog is open
};

// Answers the two sub-dialogs from scripts; none in a script means the user cancelled. `during`
// runs inside the dialog, as datagrams would arrive through its modal loop.
class ScriptedDialogs final : public ParamsSetupVer2Dialogs
{
public:
    std::optional<std::string> EnterAccessCode() override
    {
        ++accessCodeAsked;
        if (during) {
            during();
        }
        return Next(accessCodes);
    }
    std::optional<std::string> ChangePassword() override { return Next(passwords); }

    std::deque<std::optional<std::string>> accessCodes;
    std::deque<std::optional<std::string>> passwords;
    std::function<void()> during;
    int accessCodeAsked = 0;

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& script)
    {
        if (script.empty()) {
            return std::nullopt;
        }
        auto next = script.front();
        script.pop_front();
        return next;
    }
};

} // namespace quarnel::test
