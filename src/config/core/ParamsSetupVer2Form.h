#pragma once

#include "config/core/ParamsVer2Rules.h"

#include <string>

namespace quarnel {

// What belongs here: what the v2 parameter logic asks of its own dialog window - the controls and
// its closing. Texts are Windows-1252 bytes.
class ParamsSetupVer2Form
{
public:
    virtual ~ParamsSetupVer2Form() = default;

    // The controls' current texts and radio choices.
    virtual ParamsVer2Fields ReadFields() const = 0;
    // Shows the fields filled from the gateway, checks the radios and enables the inputs, each
    // address group as its radio says.
    virtual void ShowFields(const ParamsVer2Fields& fields) = 0;
    virtual void SetHostnameHint(const std::string& hint) = 0;
    virtual void SetAddressTexts(const AddressTexts& texts) = 0;
    virtual void SetDnsTexts(const std::string& dns1, const std::string& dns2) = 0;
    // Closes the dialog: accepted after the gateway acknowledged the save, rejected otherwise.
    virtual void Finish(bool accepted) = 0;
};

} // namespace quarnel
