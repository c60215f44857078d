#pragma once

#include <optional>
#include <string>

namespace quarnel {

// What belongs here: what the v1 exchanges ask of their own dialog windows' controls, one form per
// dialog over the shared Finish. Texts are Windows-1252 bytes. A secret
// field reads as none when it holds a character without a Windows-1252 form.
class V1DialogForm
{
public:
    virtual ~V1DialogForm() = default;
    // Closes the dialog: accepted, or cancelled.
    virtual void Finish(bool accepted) = 0;
};

// The fields of the v1 parameter dialog as its controls hold them.
struct V1ParameterFields
{
    std::string description;
    std::string ip;
    std::string netmask;
    std::string gateway;
    std::string port;
    // False when the description holds a character without a Windows-1252 form (a '?' above).
    bool descriptionExact = true;
};

class ChangeQNParamsForm : public V1DialogForm
{
public:
    enum class Field
    {
        Description,
        Ip,
        Netmask,
        Gateway,
        Port
    };

    virtual V1ParameterFields ReadFields() const = 0;
    virtual void ShowFields(const V1ParameterFields& fields) = 0;
    virtual void SetAddressTexts(const std::string& ip, const std::string& netmask,
                                 const std::string& gateway) = 0;
    // Puts the focus in a field that failed the check, its text selected.
    virtual void FocusField(Field field) = 0;
};

class LogInForm : public V1DialogForm
{
public:
    virtual std::optional<std::string> ReadPassword() const = 0;
    // Empties the password field and puts the focus there.
    virtual void ClearPassword() = 0;
};

class PasswordDlgForm : public V1DialogForm
{
public:
    struct Passwords
    {
        std::optional<std::string> current;
        std::optional<std::string> next;
        std::optional<std::string> confirmation;
    };
    virtual Passwords ReadPasswords() const = 0;
    // Empties the new password and its confirmation and puts the focus in the first.
    virtual void ClearNewPasswords() = 0;
};

class CryptographicKeyForm : public V1DialogForm
{
public:
    virtual std::optional<std::string> ReadKey() const = 0;
    virtual void ShowKey(const std::string& key) = 0;
};

} // namespace quarnel
