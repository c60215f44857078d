#pragma once

// Address texts as an installer may type them, and whether they may reach a gateway. The v1 and
// v2 dialogs, the command-line tool and plans all run this one table, so each must give the
// same verdict. Every refused text used to go out as some other address (inet_addr's reading:
// "10.1" as 10.0.0.1, anything unreadable as 255.255.255.255; the v2 reading: "300.1.1.1" carried
// into the octet before it).
namespace quarnel::test {

struct TypedAddressCase
{
    const char* text;
    bool valid;
};

inline constexpr TypedAddressCase kTypedAddressCases[] = {
    {"192.168.1.10", true},
    {"0.0.0.0", true},
    {"255.255.255.255", true},
    {"010.000.001.009", true}, // leading zeros read as decimal, as the address fields show them
    {"", false},
    {"10.1", false},
    {"10.1.2", false},
    {"300.1.1.1", false},
    {"1.2.3.256", false},
    {"10..1.1", false},
    {"10.0.0.", false},
    {"1.2.3.4.5", false},
    {"3232235786", false},
    {"0x0a.0.0.1", false},
    {" 10.0.0.1", false},
    {"10.0.0.1 ", false},
    {"10.0.0.1x", false},
    {"x10.0.0.1", false},
};

} // namespace quarnel::test
