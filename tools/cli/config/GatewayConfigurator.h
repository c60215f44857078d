#pragma once

#include "CliLimits.h"
#include "config/core/ChangeFields.h"
#include "config/core/GatewayChange.h"
#include "device/GatewayRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

namespace quarnel {

class CliPrompter;
class CQuarnelView;

// Asked for the access code (the gateway's password) when a gateway wants one: Windows-1252 bytes,
// or none when there is none to give. The caller wipes nothing: the configurator wipes what it got.
using AccessCodeSource = std::function<std::optional<std::string>(const MacAddress&)>;

struct ConfigOptions
{
    int retries =
        DEFAULT_RETRIES; // each unanswered session request, log-in or parameter set: resends, counted apart
    bool verify = false; // search afterwards and check that the gateway shows the new values
};

enum class KeyAction
{
    Show,     // read the gateway's key
    Generate, // a new random key, saved in the gateway
    Set,      // the given key, saved in the gateway
};

// Configures gateways through the configuration core's sessions (the ones the desktop dialogs
// drive), over the running view: one object per CLI run. While it lives it is the view's gateway
// list (the searches' records are collected here; nothing is selected); each exchange subscribes to
// its gateway's MAC address. Every call blocks in a local event loop until the exchange has ended.
class GatewayConfigurator
{
public:
    // The view must have its adapter chosen and its receive socket open. `prompter` must be the
    // view's prompter: the view's own messages (no answer, no address) belong to the result too.
    GatewayConfigurator(CQuarnelView& view, CliPrompter& prompter);
    ~GatewayConfigurator();
    GatewayConfigurator(const GatewayConfigurator&) = delete;
    GatewayConfigurator& operator=(const GatewayConfigurator&) = delete;

    // Searches `repeat` times, 300 ms apart, and waits `waitMs` after the last; the gateways that
    // answered, merged by MAC address (a later reply replaces an earlier one), in MAC order.
    std::vector<std::unique_ptr<GatewayRecord>> Search(int waitMs, int repeat = 1);
    // Searches for one gateway until it has answered or `waitMs` has passed, sending the search
    // `repeat` times spread over that time; its record, or none.
    std::unique_ptr<GatewayRecord> Find(const MacAddress& mac, int waitMs, int repeat = 1);
    // Searches once and waits until every gateway in `wanted` has answered or `waitMs` has passed;
    // the gateways that answered, as Search gives them.
    std::vector<std::unique_ptr<GatewayRecord>> SearchFor(const std::set<MacAddress>& wanted, int waitMs);

    // Runs one change to its end: acknowledged, refused, invalid (nothing sent), or no answer after
    // the retries. A retried set carries the same fields every time.
    ConfigResult Apply(const GatewayRecord& current, const GatewayChange& change,
                       const AccessCodeSource& accessCode, const ConfigOptions& options);

    // Sets, changes or (empty `newPassword`, Windows-1252) removes the gateway's password. The
    // current one comes from `accessCode` (v1 always asks it; none there means none set).
    ConfigResult ChangePassword(const GatewayRecord& current, const std::string& newPassword,
                                const AccessCodeSource& accessCode, const ConfigOptions& options);

    // A v1 gateway's encryption key. `key` is the one to save for Set; afterwards it holds the key
    // read (Show) or saved (Generate, Set). Wiped by the caller.
    ConfigResult HandleKey(const GatewayRecord& current, KeyAction action, std::string& key,
                           const AccessCodeSource& accessCode, const ConfigOptions& options);

private:
    class SearchList;

    // Invalid, with the reason, when `current`'s MAC address answered with different values on
    // different adapters: which device a change would be built from is not known, so none is sent.
    std::optional<ConfigResult> RefuseDisagreeing(const GatewayRecord& current);

    CQuarnelView& m_view;
    CliPrompter& m_prompter;
    std::unique_ptr<SearchList> m_list;
};

} // namespace quarnel
