/*
 * Reaches the Windows firewall's rules through COM, wrapping its interfaces in the policy, rule
 * collection, enumerator and rule types. OpenComFirewallPolicy initialises COM for the thread,
 * creates the INetFwPolicy2 object and hands both to ComFirewallPolicy, which owns the apartment
 * for its lifetime. Rules gives a collection to enumerate, add to and remove from by name;
 * CreateRule makes a new rule object that Add then places in the collection. ComRef holds each
 * interface reference and releases it when dropped, and each text passed in goes through a BSTR
 * that lives for one call.
 */
#include "host/win/ComFirewallPolicy.h"

#include "host/win/WideText.h"

// initguid first: this file then defines the firewall's class ids that netfw.h declares.
#include <initguid.h>
#include <netfw.h>
#include <oleauto.h>
#include <utility>

namespace quarnel {

namespace {

// Holds one reference to a COM interface and releases it.
template <typename T> class ComRef final
{
public:
    ComRef() = default;
    // Takes over the reference p already holds, without an AddRef.
    explicit ComRef(T* p) : m_p(p) {}
    ~ComRef() { Reset(); }
    // The source is left empty, so only one of the two releases the reference.
    ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept
    {
        // Without this guard, a self-move would release the pointer it is about to keep.
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T** Out()
    {
        // Any reference held is released first, so handing Out to a call that fills it never loses
        // the old one unreleased.
        Reset();
        return &m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }

private:
    void Reset()
    {
        if (m_p != nullptr) {
            m_p->Release();
            m_p = nullptr;
        }
    }
    T* m_p = nullptr;
};

// A BSTR for one call.
class ComText final
{
public:
    // The BSTR is null when allocation fails; callers check Get before passing it on.
    explicit ComText(const std::string& text) : m_text(SysAllocString(WideFromUtf8(text).c_str())) {}
    // SysFreeString accepts a null BSTR, so a failed allocation needs no special case.
    ~ComText() { SysFreeString(m_text); }
    ComText(const ComText&) = delete;
    ComText& operator=(const ComText&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text;
};

// COM for this thread, for as long as the policy lives.
class ComApartment final
{
public:
    ComApartment()
    {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // S_FALSE, for a thread already initialised the same way, also succeeds and is balanced by
        // CoUninitialize in the destructor.
        m_mustUninitialise = SUCCEEDED(result);
        // Initialised in another mode by someone else: COM works, and is theirs to end.
        m_usable = m_mustUninitialise || result == RPC_E_CHANGED_MODE;
    }
    ~ComApartment()
    {
        if (m_mustUninitialise) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Usable() const { return m_usable; }

private:
    bool m_mustUninitialise = false;
    bool m_usable = false;
};

class ComRule final : public FirewallRule
{
public:
    explicit ComRule(ComRef<INetFwRule> rule) : m_rule(std::move(rule)) {}
    INetFwRule* Get() const { return m_rule.Get(); }

    std::optional<std::string> ApplicationName() override
    {
        BSTR name = nullptr;
        // The returned BSTR belongs to the caller and is freed below.
        if (FAILED(m_rule->get_ApplicationName(&name))) {
            return std::nullopt;
        }
        // SysStringLen gives 0 for a null BSTR, and its length lets a name be converted without
        // relying on a terminator.
        std::string text = Utf8FromWide(name, static_cast<int>(SysStringLen(name)));
        SysFreeString(name);
        return text;
    }
    std::optional<long> Protocol() override { return Read<long>(&INetFwRule::get_Protocol); }
    std::optional<int> Direction() override
    {
        const auto direction = Read<NET_FW_RULE_DIRECTION>(&INetFwRule::get_Direction);
        // A failed read gives none; otherwise the enum's value is passed on as its int number.
        return direction ? std::optional<int>(static_cast<int>(*direction)) : std::nullopt;
    }
    std::optional<bool> Enabled() override
    {
        const auto enabled = Read<VARIANT_BOOL>(&INetFwRule::get_Enabled);
        // Any value other than VARIANT_FALSE counts as true, not only VARIANT_TRUE.
        return enabled ? std::optional<bool>(*enabled != VARIANT_FALSE) : std::nullopt;
    }
    std::optional<int> Action() override
    {
        const auto action = Read<NET_FW_ACTION>(&INetFwRule::get_Action);
        return action ? std::optional<int>(static_cast<int>(*action)) : std::nullopt;
    }
    std::optional<long> Profiles() override { return Read<long>(&INetFwRule::get_Profiles); }

    bool SetName(const std::string& v) override { return PutText(&INetFwRule::put_Name, v); }
    bool SetDescription(const std::string& v) override { return PutText(&INetFwRule::put_Description, v); }
    bool SetApplicationName(const std::string& v) override
    {
        return PutText(&INetFwRule::put_ApplicationName, v);
    }
    bool SetProtocol(long v) override { return SUCCEEDED(m_rule->put_Protocol(v)); }
    bool SetLocalPorts(const std::string& v) override { return PutText(&INetFwRule::put_LocalPorts, v); }
    bool SetDirection(int v) override
    {
        return SUCCEEDED(m_rule->put_Direction(static_cast<NET_FW_RULE_DIRECTION>(v)));
    }
    bool SetGrouping(const std::string& v) override { return PutText(&INetFwRule::put_Grouping, v); }
    bool SetProfiles(long v) override { return SUCCEEDED(m_rule->put_Profiles(v)); }
    bool SetAction(int v) override { return SUCCEEDED(m_rule->put_Action(static_cast<NET_FW_ACTION>(v))); }
    bool SetEnabled(bool v) override
    {
        return SUCCEEDED(m_rule->put_Enabled(v ? VARIANT_TRUE : VARIANT_FALSE));
    }

private:
    template <typename T> std::optional<T> Read(HRESULT (STDMETHODCALLTYPE INetFwRule::*get)(T*))
    {
        // Value-initialised, so the type's zero is in place before the getter writes.
        T value{};
        if (FAILED((m_rule.Get()->*get)(&value))) {
            return std::nullopt;
        }
        return value;
    }
    bool PutText(HRESULT (STDMETHODCALLTYPE INetFwRule::*put)(BSTR), const std::string& text)
    {
        const ComText value(text);
        // A BSTR that could not be allocated fails the setter without calling COM.
        return value.Get() != nullptr && SUCCEEDED((m_rule.Get()->*put)(value.Get()));
    }

    ComRef<INetFwRule> m_rule;
};

class ComRuleEnumerator final : public FirewallRuleEnumerator
{
public:
    explicit ComRuleEnumerator(ComRef<IEnumVARIANT> items) : m_items(std::move(items)) {}

    std::unique_ptr<FirewallRule> Next() override
    {
        // The VARIANT starts empty so VariantClear below is valid even when Next fetched nothing.
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        ComRef<INetFwRule> rule;
        // Null stands both for the end of the list and for an item that is not an INetFwRule.
        if (m_items->Next(1, &item, &fetched) == S_OK && fetched == 1 && item.vt == VT_DISPATCH &&
            item.pdispVal != nullptr) {
            item.pdispVal->QueryInterface(IID_INetFwRule, reinterpret_cast<void**>(rule.Out()));
        }
        // Releases the dispatch reference the enumerator handed out; the rule keeps its own from
        // QueryInterface.
        VariantClear(&item);
        return rule ? std::make_unique<ComRule>(std::move(rule)) : nullptr;
    }

private:
    ComRef<IEnumVARIANT> m_items;
};

class ComRuleCollection final : public FirewallRuleCollection
{
public:
    explicit ComRuleCollection(ComRef<INetFwRules> rules) : m_rules(std::move(rules)) {}

    std::unique_ptr<FirewallRuleEnumerator> Enumerate() override
    {
        ComRef<IUnknown> start;
        ComRef<IEnumVARIANT> items;
        // get__NewEnum gives a bare IUnknown; IEnumVARIANT is asked of it so items can be read one
        // at a time.
        if (FAILED(m_rules->get__NewEnum(start.Out())) || !start ||
            FAILED(start->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(items.Out())))) {
            return nullptr;
        }
        return std::make_unique<ComRuleEnumerator>(std::move(items));
    }
    bool Remove(const std::string& name) override
    {
        const ComText text(name);
        return text.Get() != nullptr && SUCCEEDED(m_rules->Remove(text.Get()));
    }
    bool Add(FirewallRule& rule) override
    {
        // Requires a ComRule, as CreateRule and the enumerator give; its INetFwRule is passed to
        // the collection.
        return SUCCEEDED(m_rules->Add(static_cast<ComRule&>(rule).Get()));
    }

private:
    ComRef<INetFwRules> m_rules;
};

class ComFirewallPolicy final : public FirewallPolicy
{
public:
    ComFirewallPolicy(std::unique_ptr<ComApartment> apartment, ComRef<INetFwPolicy2> policy)
        : m_apartment(std::move(apartment)), m_policy(std::move(policy))
    {}

    std::unique_ptr<FirewallRuleCollection> Rules() override
    {
        ComRef<INetFwRules> rules;
        if (FAILED(m_policy->get_Rules(rules.Out())) || !rules) {
            return nullptr;
        }
        return std::make_unique<ComRuleCollection>(std::move(rules));
    }
    std::unique_ptr<FirewallRule> CreateRule() override
    {
        ComRef<INetFwRule> rule;
        // A fresh in-process rule object, outside any policy until it is added to a collection.
        if (FAILED(CoCreateInstance(CLSID_NetFwRule, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwRule,
                                    reinterpret_cast<void**>(rule.Out()))) ||
            !rule) {
            return nullptr;
        }
        return std::make_unique<ComRule>(std::move(rule));
    }

private:
    // Declared first, so COM ends after every interface above it has been released.
    std::unique_ptr<ComApartment> m_apartment;
    ComRef<INetFwPolicy2> m_policy;
};

} // namespace

std::unique_ptr<FirewallPolicy> OpenComFirewallPolicy()
{
    // Created on the heap so the policy can take it over and end COM after its interfaces.
    auto apartment = std::make_unique<ComApartment>();
    if (!apartment->Usable()) {
        return nullptr;
    }
    ComRef<INetFwPolicy2> policy;
    if (FAILED(CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                reinterpret_cast<void**>(policy.Out()))) ||
        !policy) {
        // On failure the apartment is destroyed here, uninitialising COM if this call initialised
        // it.
        return nullptr;
    }
    return std::make_unique<ComFirewallPolicy>(std::move(apartment), std::move(policy));
}

} // namespace quarnel
