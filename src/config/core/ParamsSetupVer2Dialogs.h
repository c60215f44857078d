#pragma once

#include <optional>
#include <string>

namespace quarnel {

// What belongs here: the two small modal dialogs the v2 parameter dialog opens. A seam so tests can script what the
// user types; the real forms are CEnterAccessCodeV2 and CChangePassV2. Texts are Windows-1252
// bytes and are secrets: implementations keep no copy and never log them.
class ParamsSetupVer2Dialogs
{
public:
    virtual ~ParamsSetupVer2Dialogs() = default;

    // The access code typed, or none when the user cancelled.
    virtual std::optional<std::string> EnterAccessCode() = 0;
    // The new password (typed twice, equal after trailing white space is removed), or none when
    // the user cancelled.
    virtual std::optional<std::string> ChangePassword() = 0;
};

} // namespace quarnel
