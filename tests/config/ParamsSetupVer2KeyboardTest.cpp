// The v2 dialogs driven by the keyboard alone: Enter presses OK and nothing else, a password is
// never removed without a question, Tab follows the reading order and enters a radio group at
// its checked radio, and nothing can be pressed or typed before the gateway's values are shown.
#include "config/ui/CChangePassV2.h"
#include "config/ui/CEnterAccessCodeV2.h"
#include "DialogRun.h"
#include "support/RefusalTexts.h"
#include "texts/ParamsVer2Texts.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <utility>

using namespace quarnel;
using namespace quarnel::test;

namespace {

// Shows the window and gives it the keyboard, as a click on it would.
bool Activate(QWidget* window)
{
    // Key clicks and QApplication::focusWidget only act on the active window; false means it did
    // not become active within qWaitForWindowActive's timeout.
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QString FocusName()
{
    // An empty name when nothing has focus, so the comparisons fail instead of dereferencing null.
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QString();
}

} // namespace

class ParamsSetupVer2KeyboardTest final : public QObject
{
    Q_OBJECT

private slots:
    void enterOnAFilledDialogSavesAndOpensNoSubDialog()
    {
        // Flags 0x00 list DHCP with automatic DNS, so the save needs no fixed-address fields.
        DialogRun run(0, 0x00);
        run.dialog->show();
        QVERIFY(Activate(run.dialog.get()));
        run.Receive(SessionReply(kMac, {}));
        // After the fill the focus rests on the first field.
        QCOMPARE(FocusName(), QStringLiteral("description"));
        // Only a change-password dialog would take this scripted password; finding it still queued
        // later proves that Enter never opened one.
        run.dialogs.passwords.push_back(std::string()); // what a change dialog would have returned
        run.link.sent.clear();

        // Where the focus used to rest after a late reply, and where it rests now.
        for (const char* focus : {"changePassword", "description"}) {
            run.Find<QWidget>(focus)->setFocus();
            // Enter goes to whichever widget has the focus, including the change-password button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(run.dialogs.passwords.size(), size_t{1});
        QVERIFY(run.prompter.Shown().empty());
        // Both presses reached OK, each sending one frame and showing no prompt.
        QCOMPARE(run.link.sent.size(), size_t{2});

        const std::array<uint8_t, 16> key{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
        // The key and the value 42 in this reply seal the save, which becomes the third frame.
        run.Receive(SessionReply(kMac, {{}, 0, 42, key}));
        QCOMPARE(run.link.sent.size(), size_t{3});
        bool opened = false;
        const auto data = OpenSecure(run.link.sent[2].bytes, SLOT_SESSION, key.data(), 42, opened);
        QVERIFY(opened);
        GatewayRecordV2 sent;
        DecodeElements(sent, data.data(), data.size());
        // The description goes out as the record reported it.
        QCOMPARE(sent.m_description, run.record.m_description);
        run.Receive(GatewayFrame(kMac, V2_ACK));
        QCOMPARE(run.dialog->result(), int(QDialog::Accepted));
    }

    void enterTargetOfEveryDialog_data()
    {
        // A dialog and whatever keeps it alive.
        using Made = std::pair<std::shared_ptr<void>, QDialog*>;
        QTest::addColumn<std::function<Made()>>("make");
        QTest::addColumn<QString>("enterTarget");
        QTest::newRow("parameters") << std::function<Made()>([] {
            auto run = std::make_shared<DialogRun>();
            run->Fill();
            return Made{run, run->dialog.get()};
        }) << QStringLiteral("OK");
        QTest::newRow("access code") << std::function<Made()>([] {
            auto prompter = std::make_shared<ScriptedPrompter>();
            // The deleter captures the prompter, so the prompter the dialog was built on lives
            // until the dialog is deleted.
            auto dialog = std::shared_ptr<CEnterAccessCodeV2>(new CEnterAccessCodeV2(*prompter),
                                                              [prompter](auto* d) { delete d; });
            return Made{dialog, dialog.get()};
        }) << QStringLiteral("OK");
        QTest::newRow("change password") << std::function<Made()>([] {
            auto prompter = std::make_shared<ScriptedPrompter>();
            auto dialog = std::shared_ptr<CChangePassV2>(new CChangePassV2(*prompter),
                                                         [prompter](auto* d) { delete d; });
            return Made{dialog, dialog.get()};
        }) << QStringLiteral("OK");
    }

    void enterTargetOfEveryDialog()
    {
        using Made = std::pair<std::shared_ptr<void>, QDialog*>;
        QFETCH(std::function<Made()>, make);
        QFETCH(QString, enterTarget);
        const Made made = make();
        const QList<QPushButton*> buttons = made.second->findChildren<QPushButton*>();
        // At least two buttons, so that default-only-on-OK actually tells buttons apart.
        QVERIFY(buttons.size() >= 2);
        for (QPushButton* button : buttons) {
            // Only the OK button is default, and no button is autoDefault, because in a QDialog a
            // focused autoDefault button would become the Enter target.
            QCOMPARE(button->isDefault(), button->text() == enterTarget);
            QVERIFY2(!button->autoDefault(), qPrintable(button->text()));
        }
    }

    void removingThePasswordAsksFirst_data()
    {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("yes removes") << PromptAnswer::Yes << true;
        QTest::newRow("no keeps the dialog open") << PromptAnswer::No << false;
    }

    void removingThePasswordAsksFirst()
    {
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, accepted);
        ScriptedPrompter prompter;
        // The answer queued here decides the question that the empty fields raise.
        prompter.PushAnswer(answer);
        CChangePassV2 dialog(prompter);
        QVERIFY(Activate(&dialog));
        // Enter with both fields empty asks to remove the password, which must be confirmed first.
        QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Return); // both fields empty

        QCOMPARE(prompter.Shown().size(), size_t{1});
        const PromptMessage& question = prompter.Shown()[0];
        QCOMPARE(question.text, QString::fromUtf8(texts::kRemovePassword));
        QVERIFY(question.text.contains(QStringLiteral("krypteringsnøgle")));
        QCOMPARE(question.icon, PromptIcon::Warning);
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        // No is the preset answer, so a careless Enter keeps the password.
        QCOMPARE(question.defaultAnswer, std::optional<PromptAnswer>(PromptAnswer::No));
        QCOMPARE(dialog.isVisible(), !accepted);
        // A dialog that is still open has result 0.
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : 0);
        if (accepted) {
            QCOMPARE(dialog.TakePassword(), std::string());
        } else {
            // On No the focus returns to the new-password field.
            QCOMPARE(FocusName(), QStringLiteral("newPassword"));
        }
    }

    void aTypedPasswordIsNotQuestioned()
    {
        ScriptedPrompter prompter;
        CChangePassV2 dialog(prompter);
        dialog.PasswordEdit()->setText(QStringLiteral("ny"));
        dialog.ConfirmationEdit()->setText(QStringLiteral("ny"));
        // Equal, non-empty fields are accepted without a question.
        dialog.accept();
        QVERIFY(prompter.Shown().empty());
        QCOMPARE(dialog.TakePassword(), std::string("ny"));
    }

    void nothingCanBePressedOrTypedBeforeTheFill()
    {
        DialogRun run;
        QVERIFY(Activate(run.dialog.get()));
        // These buttons stay disabled until the fill, so neither Enter nor a click can reach them
        // early.
        for (const char* name : {"changePassword", "resetDevice", "addressLikePc", "dnsLikePc"}) {
            QVERIFY2(!run.Find<QPushButton>(name)->isEnabled(), name);
        }
        // Keys and a Tab pressed before the fill land nowhere: afterwards the gateway's values are
        // shown unaltered.
        QTest::keyClicks(run.dialog.get(), QStringLiteral("typed early"));
        QTest::keyClick(run.dialog.get(), Qt::Key_Tab);
        QTest::keyClicks(run.dialog.get(), QStringLiteral("x"));
        run.Receive(SessionReply(kMac, {}));
        QCOMPARE(run.Edit("description")->text(), QStringLiteral("Lager æøå"));
        QCOMPARE(run.Edit("hostname")->text(), QStringLiteral("RQ58-ABCDEF"));
        QVERIFY(run.Find<QPushButton>("changePassword")->isEnabled());
        QVERIFY(run.Find<QPushButton>("resetDevice")->isEnabled());
    }

    void aLongReportedHostNameIsShownWholeAndRefusedAtOk()
    {
        DialogRun run(0, 0xC0, [](GatewayRecordV2& r) { r.m_hostname = std::string(70, 'h'); });
        run.Fill();
        QCOMPARE(run.Edit("hostname")->text(), QString(70, QLatin1Char('h')));
        run.link.sent.clear();
        // Enter on description presses OK; the 70-character hostname is refused with one prompt
        // and no frame is sent.
        QTest::keyClick(run.Edit("description"), Qt::Key_Return);
        QCOMPARE(run.prompter.Shown().size(), size_t{1});
        QCOMPARE(run.prompter.Shown()[0].text, QString::fromUtf8(refused::kHostnameTooLong));
        QVERIFY(run.link.sent.empty());

        // 63 characters pass: no new prompt appears and OK's first frame goes out.
        run.Edit("hostname")->setText(QString(63, QLatin1Char('h')));
        QTest::keyClick(run.Edit("description"), Qt::Key_Return);
        QCOMPARE(run.prompter.Shown().size(), size_t{1});
        QCOMPARE(run.link.sent.size(), size_t{1});
    }

    void descriptionFieldShowsThirtyTwoCharactersWhole()
    {
        DialogRun run;
        run.Fill();
        QLineEdit* field = run.Edit("description");
        // These 32 characters, the field's limit, must fit within the field's width inside its
        // frame on both sides.
        field->setText(QStringLiteral("Hovedindgang Bygning NORD 2. SAL"));
        QCOMPARE(field->text().size(), 32);
        QVERIFY(field->fontMetrics().horizontalAdvance(field->text()) <
                field->width() - 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    }

    void tabFollowsTheReadingOrderAndTheCheckedRadios_data()
    {
        // Rows: 0xC0 is a fixed address with fixed DNS, 0x00 is DHCP with automatic DNS, 0x40 is
        // DHCP with fixed DNS; the stops differ because disabled fields and unchecked radios are
        // skipped.
        QTest::addColumn<uint8_t>("flags");
        QTest::addColumn<QStringList>("stops");
        const QStringList head{"description", "hostname", "domain", "regAddress"};
        const QStringList tail{"port", "changePassword", "resetDevice", "webPage", "ok", "cancel"};
        QTest::newRow("fixed address, fixed DNS")
            << uint8_t{0xC0}
            << head + QStringList{"fixedIp",  "ip",   "netmask", "gateway",  "addressLikePc",
                                  "fixedDns", "dns1", "dns2",    "dnsLikePc"} +
                   tail;
        QTest::newRow("DHCP, automatic DNS") << uint8_t{0x00} << head + QStringList{"dhcp", "autoDns"} + tail;
        QTest::newRow("DHCP, fixed DNS")
            << uint8_t{0x40} << head + QStringList{"dhcp", "fixedDns", "dns1", "dns2", "dnsLikePc"} + tail;
    }

    void tabFollowsTheReadingOrderAndTheCheckedRadios()
    {
        QFETCH(uint8_t, flags);
        QFETCH(QStringList, stops);
        DialogRun run(0, flags);
        QVERIFY(Activate(run.dialog.get()));
        run.Receive(SessionReply(kMac, {}));
        // The walk starts at the focus left by the fill and presses Tab once per stop, so the last
        // press must wrap around to the first stop.
        QStringList reached{FocusName()};
        for (qsizetype i = 1; i <= stops.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << FocusName();
        }
        QCOMPARE(reached, stops + QStringList{stops.first()});
    }

    void arrowsMoveWithinARadioGroup()
    {
        DialogRun run(0, 0xC0);
        QVERIFY(Activate(run.dialog.get()));
        run.Receive(SessionReply(kMac, {}));
        run.Find<QRadioButton>("fixedIp")->setFocus();
        // Up from fixedIp moves to dhcp and checks it, since arrows move within an exclusive radio
        // group.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(FocusName(), QStringLiteral("dhcp"));
        QVERIFY(run.Find<QRadioButton>("dhcp")->isChecked());
        // Down returns to fixedIp, and the gateway's address comes back into the ip field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(FocusName(), QStringLiteral("fixedIp"));
        QCOMPARE(run.Edit("ip")->text(), QStringLiteral("192.168.1.10"));
        // The other group is not entered by the arrows.
        QVERIFY(run.Find<QRadioButton>("fixedDns")->isChecked());
    }
};

QTEST_MAIN(ParamsSetupVer2KeyboardTest)
#include "ParamsSetupVer2KeyboardTest.moc"
