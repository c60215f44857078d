#pragma once

#include "config/core/ParamsSetupVer2Environment.h"
#include "config/core/ParamsSetupVer2Form.h"

#include <memory>
#include <QDialog>

class QButtonGroup;
class QScrollArea;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;
class QToolButton;

namespace quarnel {

class CColorStatic;
class GatewayRecordV2;
class ParamsSetupVer2Logic;

// The parameter dialog of one second-generation gateway. The widgets only show and collect; the
// exchange with the gateway is ParamsSetupVer2Logic's, which receives the gateway's frames for as
// long as the dialog lives.
class CParamsSetupVer2 final : public QDialog, public ParamsSetupVer2Form
{
public:
    // `record` is the gateway as listed when the dialog opens; the dialog keeps its own copy, as
    // the list goes on changing while it is open.
    CParamsSetupVer2(const GatewayRecordV2& record, ParamsSetupVer2Environment environment,
                     QWidget* parent = nullptr);
    ~CParamsSetupVer2() override;

    ParamsSetupVer2Logic& Logic() { return *m_logic; }
    CColorStatic* InfoText() const { return m_info; }

    // OK validates and asks the gateway; the dialog closes when the gateway acknowledges.
    void accept() override;
    void reject() override;

    // ParamsSetupVer2Form
    ParamsVer2Fields ReadFields() const override;
    void ShowFields(const ParamsVer2Fields& fields) override;
    void SetHostnameHint(const std::string& hint) override;
    void SetAddressTexts(const AddressTexts& texts) override;
    void SetDnsTexts(const std::string& dns1, const std::string& dns2) override;
    void Finish(bool accepted) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout(bool pt44);
    void FitToScreen(QWidget* content, QScrollArea* scroll);
    QWidget* BuildIdentification();
    QWidget* BuildNetwork();
    QWidget* BuildPassword();
    QWidget* BuildInfo(bool pt44);
    void SetTabOrder();
    void TabToCheckedRadio(QButtonGroup* group);
    void ApplyAddressMode(bool fixed);
    void ApplyDnsMode(bool fixed);
    void SetInputsEnabled(bool enabled);

    const GatewayRecordV2 m_record;
    ParamsSetupVer2Environment m_environment;
    std::unique_ptr<ParamsSetupVer2Dialogs> m_ownDialogs;
    std::unique_ptr<ParamsSetupVer2Logic> m_logic;
    bool m_opened = false;

    QLineEdit* m_mac = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_hostname = nullptr;
    QLineEdit* m_hostnameHint = nullptr;
    QLineEdit* m_domain = nullptr;
    QLineEdit* m_regAddress = nullptr;
    QLineEdit* m_port = nullptr;
    QButtonGroup* m_addressMode = nullptr;
    QRadioButton* m_dhcp = nullptr;
    QRadioButton* m_fixedIp = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_netmask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QPushButton* m_addressLikePc = nullptr;
    QButtonGroup* m_dnsMode = nullptr;
    QRadioButton* m_autoDns = nullptr;
    QRadioButton* m_fixedDns = nullptr;
    QLineEdit* m_dns1 = nullptr;
    QLineEdit* m_dns2 = nullptr;
    QPushButton* m_dnsLikePc = nullptr;
    QPushButton* m_changePassword = nullptr;
    QPushButton* m_resetDevice = nullptr;
    QToolButton* m_webPage = nullptr;
    QLabel* m_fetching = nullptr; // shown until the gateway's values are
    CColorStatic* m_info = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace quarnel
