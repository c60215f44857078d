#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quarnel {

class CListCtrlEx;
class CQuarnelView;
class DeviceActions;
class GatewayList;
class Prompter;
class UrlOpener;

// The main view's form: the PC's network data at the top ("Denne PC"), the two filter check
// boxes and the gateway list below. It shows what the view knows and passes the user's choices
// and list gestures on; the list's commands go to the main window's actions.
class QuarnelForm final : public QWidget
{
public:
    QuarnelForm(CQuarnelView& view, Prompter& prompter, UrlOpener& urlOpener, QWidget* parent = nullptr);
    ~QuarnelForm() override;

    // The main window's search and edit commands, which the context menu and the list send.
    void SetCommands(QAction* search, QAction* edit);

    // Fills PC name, domain and the adapter choice from the view (after ReadPcInformation), and
    // from then on passes adapter choices to the view.
    void ShowPcInformation();

    // The size the form was designed for, in pixels for the current font.
    QSize DesignSize() const;

    GatewayList& List() const { return *m_list; }
    DeviceActions& Actions() const { return *m_actions; }
    CListCtrlEx* Table() const { return m_table; }
    QLineEdit* PcNameField() const { return m_pcName; }
    QComboBox* AdapterChoice() const { return m_adapters; }
    QLineEdit* IpField() const { return m_ip; }
    QLineEdit* NetmaskField() const { return m_netmask; }
    QLineEdit* GatewayField() const { return m_gateway; }
    QLineEdit* DomainField() const { return m_domain; }
    QCheckBox* ShowGatewaysBox() const { return m_showGateways; }
    QCheckBox* ShowPt44IpBox() const { return m_showPt44Ip; }
    QGroupBox* GatewaysGroup() const { return m_gatewaysGroup; }
    QMenu* ContextMenu() const { return m_contextMenu; }
    // The line above the list that offers another adapter, and its button.
    QWidget* AdapterOfferLine() const { return m_offerLine; }
    QLabel* AdapterOfferText() const { return m_offerText; }
    QPushButton* AdapterOfferButton() const { return m_offerButton; }

    // Opens the list's context menu at a point of the list's viewport (what a right-click does).
    void ShowContextMenu(const QPoint& viewportPos);

private:
    QWidget* BuildPcGroup();
    void ShowChosenAdapter();
    // Refills the adapter choice after the system's adapters changed.
    void ShowAdapters();
    // The adapters' entries with their gateway counts, and the offer of another adapter.
    void ShowGatewayCounts();
    QString AdapterEntryText(int number) const;
    // The adapter number an entry of the choice stands for; -1 for none.
    int AdapterOfEntry(int entry) const;

    CQuarnelView& m_view;
    QLineEdit* m_pcName = nullptr;
    QComboBox* m_adapters = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_netmask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QLineEdit* m_domain = nullptr;
    QCheckBox* m_showGateways = nullptr;
    QCheckBox* m_showPt44Ip = nullptr;
    QGroupBox* m_gatewaysGroup = nullptr;
    QWidget* m_offerLine = nullptr;
    QLabel* m_offerText = nullptr;
    QPushButton* m_offerButton = nullptr;
    int m_offeredAdapter = -1;
    CListCtrlEx* m_table = nullptr;
    QMenu* m_contextMenu = nullptr;
    QAction* m_searchCommand = nullptr;
    QAction* m_editCommand = nullptr;
    GatewayList* m_list = nullptr;
    DeviceActions* m_actions = nullptr;
};

} // namespace quarnel
