/*
 * Widget tests of the v2 parameter dialog and of its two password sub-dialogs. DialogRun fakes the
 * link, the prompter and the sub-dialogs for the parameter dialog. A test fills the form by
 * feeding a session reply, acts on the widgets through QTest, then checks the frames the link
 * recorded and the prompts that were shown. A save does not go out on OK itself: it follows the
 * next session reply, and VerifySave opens that frame with the reply's key and value and decodes
 * its elements. The password sub-dialogs are built directly on a ScriptedPrompter.
 */
#include "config/core/ParamsSetupVer2Logic.h"
#include "config/ui/CChangePassV2.h"
#include "config/ui/CColorStatic.h"
#include "config/ui/CEnterAccessCodeV2.h"
#include "config/ui/CParamsSetupVer2.h"
#include "ConfigFakes.h"
#include "device/ParameterElements.h"
#include "DialogRun.h"
#include "support/RefusalTexts.h"
#include "support/V2Session.h"
#include "texts/ParamsVer2Texts.h"
#include "texts/V1Texts.h"

#include <memory>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace quarnel;
using namespace quarnel::test;

// Each private slot is one test case run by QTEST_MAIN; each builds its own DialogRun or
// sub-dialog, so no state carries from one case to the next.
class ParamsSetupVer2DialogTest final : public QObject
{
    Q_OBJECT

private slots:
    void fieldsStayEmptyAndLockedUntilTheGatewayAnswers()
    {
        DialogRun run;
        QCOMPARE(run.dialog->windowTitle(), QStringLiteral("Sæt parametre for RQ58 v2"));
        run.dialog->show();
        // Showing the dialog subscribes to the link once and sends one frame; the fields stay
        // empty and disabled until that frame is answered.
        QCOMPARE(run.link.Subscribers(), size_t{1});
        QCOMPARE(run.link.sent.size(), size_t{1});
        for (const char* name : {"description", "hostname", "domain", "regAddress", "port", "ip", "dns1"}) {
            // QVERIFY2 passes the field name as its message, so a failure names the field that
            // broke the rule.
            QVERIFY2(!run.Edit(name)->isEnabled(), name);
            QVERIFY2(run.Edit(name)->text().isEmpty(), name);
        }
        QVERIFY(!run.Find<QRadioButton>("dhcp")->isEnabled());
        // OK is already enabled before the fill, while the fields are not; the keyboard test
        // checks that the other buttons stay disabled.
        QVERIFY(run.Find<QPushButton>("ok")->isEnabled());
        // Which gateway this is shows from the start, and cannot be edited.
        QCOMPARE(run.Edit("mac")->text(), QStringLiteral("00:50:c2:ab:cd:ef"));
        QVERIFY(run.Edit("mac")->isReadOnly());
        QCOMPARE(run.Edit("mac")->accessibleName(), QStringLiteral("MAC-adresse"));
        // What the empty fields mean is said until the values are there.
        const auto* fetching = run.dialog->findChild<QLabel*>(QStringLiteral("fetching"));
        QVERIFY(fetching != nullptr && fetching->isVisible());
        QCOMPARE(fetching->text(), QStringLiteral("Henter gatewayens værdier..."));

        // The reply only starts the fill; the values shown come from the run's listed record, as
        // the description cases further down show by changing the record.
        run.Receive(SessionReply(kMac, {}));
        QVERIFY(!fetching->isVisible());
        QCOMPARE(run.Edit("description")->text(), QStringLiteral("Lager æøå"));
        QCOMPARE(run.Edit("hostname")->text(), QStringLiteral("RQ58-ABCDEF"));
        // The limit of 63 matches the keyboard test, where 63 characters pass at OK and 70
        // reported characters are refused.
        QCOMPARE(run.Edit("hostname")->maxLength(), 63);
        QCOMPARE(run.Edit("hostnameHint")->text(), QStringLiteral("(Max. 63 tegn. Default \"RQ58-ABCDEF\")"));
        QVERIFY(run.Edit("hostnameHint")->isReadOnly());
        QCOMPARE(run.Edit("port")->text(), QStringLiteral("7211"));
        QVERIFY(run.Find<QRadioButton>("fixedIp")->isChecked());
        QVERIFY(run.Find<QRadioButton>("fixedDns")->isChecked());
        QCOMPARE(run.Edit("ip")->text(), QStringLiteral("192.168.1.10"));
        QCOMPARE(run.Edit("dns1")->text(), QStringLiteral("8.8.8.8"));
        QCOMPARE(run.Edit("dns2")->text(), QStringLiteral("0.0.0.0"));
        for (const char* name : {"description", "hostname", "domain", "regAddress", "port", "ip", "dns2"}) {
            QVERIFY2(run.Edit(name)->isEnabled(), name);
        }
    }

    void radiosEmptyTheirGroupAndBringBackTheKeptTexts()
    {
        DialogRun run;
        run.Fill();
        run.Edit("ip")->setText(QStringLiteral("10.9.9.9")); // typed, never exchanged
        // Choosing DHCP disables and empties the three address fields and the copy-from-PC button.
        run.Find<QRadioButton>("dhcp")->click();
        for (const char* name : {"ip", "netmask", "gateway"}) {
            QVERIFY2(!run.Edit(name)->isEnabled(), name);
            QVERIFY2(run.Edit(name)->text().isEmpty(), name);
        }
        QVERIFY(!run.Find<QPushButton>("addressLikePc")->isEnabled());
        run.Find<QRadioButton>("fixedIp")->click();
        QVERIFY(run.Edit("ip")->isEnabled());
        QCOMPARE(run.Edit("ip")->text(), QStringLiteral("192.168.1.10"));

        // The DNS radios work the same way on dns1 and on dnsLikePc.
        run.Find<QRadioButton>("autoDns")->click();
        QVERIFY(!run.Edit("dns1")->isEnabled());
        QVERIFY(run.Edit("dns1")->text().isEmpty());
        QVERIFY(!run.Find<QPushButton>("dnsLikePc")->isEnabled());
        // The address radios are a group of their own.
        QVERIFY(run.Find<QRadioButton>("fixedIp")->isChecked());
    }

    void okSavesWhatTheWidgetsShowAndAnAckCloses()
    {
        // Flags 0x00 list DHCP with automatic DNS; the click on fixedDns below turns this into the
        // 0x40 that VerifySave expects.
        DialogRun run(0, 0x00);
        run.Fill();
        run.link.sent.clear();
        run.Edit("hostname")->clear();
        // keyClicks goes through the widget's input path, as a user typing would, rather than
        // setText.
        QTest::keyClicks(run.Edit("hostname"), QStringLiteral("porten"));
        run.Find<QRadioButton>("fixedDns")->click();
        QTest::mouseClick(run.Find<QPushButton>("dnsLikePc"), Qt::LeftButton);
        QCOMPARE(run.Edit("dns1")->text(), QStringLiteral("192.0.2.53"));
        // OK sends one frame and leaves the dialog open; the save itself waits for the next
        // session reply.
        QTest::mouseClick(run.Find<QPushButton>("ok"), Qt::LeftButton);
        QVERIFY(run.dialog->isVisible());
        QCOMPARE(run.link.sent.size(), size_t{1});

        const std::array<uint8_t, 16> key{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        // The key and the value 5000 in this reply seal the save, so VerifySave must open it with
        // the same two.
        run.Receive(SessionReply(kMac, {{}, 0, 5000, key}));
        VerifySave(run, key);
        // Only the gateway's ACK closes the dialog as accepted, and closing it ends the link
        // subscription.
        run.Receive(GatewayFrame(kMac, V2_ACK));
        QVERIFY(!run.dialog->isVisible());
        QCOMPARE(run.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(run.link.Subscribers(), size_t{0});
    }

    void cancelEndsTheSubscriptionAndSendsNothing()
    {
        DialogRun run;
        run.Fill();
        run.link.sent.clear();
        // Escape rejects the dialog, which also unsubscribes from the link without sending
        // anything.
        QTest::keyClick(run.dialog.get(), Qt::Key_Escape);
        QCOMPARE(run.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(run.link.Subscribers(), size_t{0});
        QVERIFY(run.link.sent.empty());
    }

    void resetButtonOnlyExplains()
    {
        DialogRun run;
        run.Fill();
        run.link.sent.clear();
        // The reset button shows one explaining prompt, captioned Nulstil enhed, and sends no
        // frame.
        QTest::mouseClick(run.Find<QPushButton>("resetDevice"), Qt::LeftButton);
        QCOMPARE(run.prompter.Shown().size(), size_t{1});
        QCOMPARE(run.prompter.Shown()[0].caption, QStringLiteral("Nulstil enhed"));
        QVERIFY(run.link.sent.empty());
    }

    void infoTextAndPt44Warning()
    {
        DialogRun ordinary;
        QCOMPARE(ordinary.dialog->InfoText()->TextColor(), QColor(Qt::black));
        QVERIFY(ordinary.dialog->InfoText()->text().contains(QStringLiteral("Opsæt nødvendige parametre")));
        // Device type 4 gives the PT44-IP title and a red warning, set both as the label's own
        // text colour and in its palette's WindowText.
        DialogRun pt44(4);
        QCOMPARE(pt44.dialog->windowTitle(), QStringLiteral("Sæt parametre for PT44-IP"));
        QCOMPARE(pt44.dialog->InfoText()->TextColor(), QColor(255, 0, 0));
        QCOMPARE(pt44.dialog->InfoText()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(pt44.dialog->InfoText()->text().startsWith(QStringLiteral("OBS: Dette er en PT44-IP.\n")));
        QVERIFY(pt44.dialog->InfoText()->text().endsWith(
            QStringLiteral("skal jumperen W1 på printet monteres.")));
    }

    void groupsAndKeyboardOrder()
    {
        DialogRun run;
        run.Fill();
        QStringList titles;
        for (const QGroupBox* group : run.dialog->findChildren<QGroupBox*>()) {
            titles << group->title();
        }
        // Sorting makes the comparison independent of the order in which findChildren returns the
        // groups.
        titles.sort();
        QCOMPARE(titles, QStringList({QStringLiteral("Adgangskode"), QStringLiteral("Identifikation"),
                                      QStringLiteral("Info"), QStringLiteral("Netværksparametre")}));

        // Every control the keyboard reaches has a name a screen reader can say, in this order.
        const QStringList expected{"description", "hostname", "domain",    "regAddress",    "fixedIp",
                                   "ip",          "netmask",  "gateway",   "addressLikePc", "fixedDns",
                                   "dns1",        "dns2",     "dnsLikePc", "port",          "changePassword",
                                   "resetDevice", "webPage",  "ok",        "cancel"};
        // The focus chain is walked once around, starting at description, keeping only stops Tab
        // can reach: enabled, visible, with tab focus, and among radios only the checked one,
        // because Tab enters a group at its checked radio.
        QStringList reached;
        QWidget* w = run.Edit("description");
        do {
            if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
                !(qobject_cast<QRadioButton*>(w) && !static_cast<QRadioButton*>(w)->isChecked())) {
                reached << w->objectName();
                const auto* button = qobject_cast<QAbstractButton*>(w);
                // A button is announced by its text and any other widget by its accessibleName;
                // whichever applies must not be empty.
                const QString name =
                    button != nullptr && !button->text().isEmpty() ? button->text() : w->accessibleName();
                QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
            }
            w = w->nextInFocusChain();
        } while (w != run.Edit("description"));
        QCOMPARE(reached, expected);
        // Each field's label names it and takes the keyboard there by its own Alt+letter.
        QSet<QChar> keys;
        for (const QLabel* label : run.dialog->findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) {
                // A label's text, with its mnemonic ampersand removed, must begin with the
                // accessible name of the field it leads to.
                QVERIFY(QString(label->text())
                            .remove(QLatin1Char('&'))
                            .startsWith(label->buddy()->accessibleName()));
                const qsizetype at = label->text().indexOf(QLatin1Char('&'));
                QVERIFY2(at >= 0, qPrintable(label->text()));
                // The letter after the ampersand is the Alt key; lowercasing makes A and a count
                // as one key, and the set rejects a key used twice.
                const QChar key = label->text().at(at + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(label->text()));
                keys.insert(key);
            }
        }
        // At least eleven labelled fields each carry their own Alt letter.
        QVERIFY(keys.size() >= 11);
    }

    void secretFieldsAreMasked()
    {
        ScriptedPrompter accessPrompter;
        CEnterAccessCodeV2 accessCode(accessPrompter);
        ScriptedPrompter prompter;
        CChangePassV2 changePassword(prompter);
        for (const QLineEdit* edit :
             {accessCode.CodeEdit(), changePassword.PasswordEdit(), changePassword.ConfirmationEdit()}) {
            // Masked echo and the sensitive-data hint are both required on all three secret
            // fields.
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QVERIFY(edit->inputMethodHints() & Qt::ImhSensitiveData);
        }
    }

    void accessCodeIsHandedOverAsWindowsText()
    {
        ScriptedPrompter prompter;
        CEnterAccessCodeV2 dialog(prompter);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Indtast adgangskode"));
        // The trailing space is part of the code and has to survive the handover.
        dialog.CodeEdit()->setText(QStringLiteral("nøgle "));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Accepting moves the code out of the field, so the text no longer stays in the widget.
        QVERIFY(dialog.CodeEdit()->text().isEmpty());
        // ø is handed over as the single Windows-1252 byte 0xF8, and the trailing space is kept.
        QCOMPARE(dialog.TakeAccessCode(), std::string("n\xF8gle "));
        // A second take yields an empty string, because the code is handed over only once.
        QCOMPARE(dialog.TakeAccessCode(), std::string());
    }

    // A character without a Windows-1252 form used to become '?' before hashing, hidden by the
    // masked field: the gateway would have held the hash of a text nobody typed.
    void secretsWithoutAWindowsFormAreRefused()
    {
        // The check mark has no Windows-1252 byte, so both dialogs must refuse this text.
        const QString unstorable = QStringLiteral("kode\u2713");
        ScriptedPrompter prompter;
        CEnterAccessCodeV2 accessCode(prompter);
        accessCode.show();
        accessCode.CodeEdit()->setText(unstorable);
        accessCode.accept();
        // Refused input keeps the dialog open and wipes the field.
        QVERIFY(accessCode.isVisible());
        QVERIFY(accessCode.CodeEdit()->text().isEmpty());

        CChangePassV2 change(prompter);
        change.show();
        change.PasswordEdit()->setText(unstorable);
        change.ConfirmationEdit()->setText(unstorable);
        change.accept();
        QVERIFY(change.isVisible());
        QVERIFY(change.PasswordEdit()->text().isEmpty() && change.ConfirmationEdit()->text().isEmpty());
        // After the refusal the keyboard goes back to the first password field.
        QCOMPARE(change.focusWidget(), static_cast<QWidget*>(change.PasswordEdit()));

        // One refusal from each dialog, both with the same text and caption.
        QCOMPARE(prompter.Shown().size(), size_t{2});
        for (const PromptMessage& shown : prompter.Shown()) {
            QCOMPARE(shown.text, QString::fromUtf8(refused::kPasswordCharacters));
            QCOMPARE(shown.caption, QString::fromUtf8(v1texts::kPasswordErrorCaption));
        }
    }

    // The description as the widget holds it: the field takes 32 characters, a character without
    // a Windows-1252 form is refused at OK (it used to go out as '?'), and a longer description
    // the gateway reports is shown whole and refused at OK rather than cut by the encoder.
    void descriptionIsSentAsTypedOrRefused()
    {
        {
            DialogRun run;
            run.Fill();
            // With 32 characters in the field it takes no more, so the typed x is dropped.
            run.Edit("description")->setText(QString(32, QLatin1Char('d')));
            QTest::keyClicks(run.Edit("description"), QStringLiteral("x"));
            QCOMPARE(run.Edit("description")->text(), QString(32, QLatin1Char('d')));
        }
        const struct
        {
            std::string reported;
            QString typed; // empty: as reported
            const char* message;
        } cases[] = {
            {"Lager", QStringLiteral("Lager \u2713"), refused::kDescriptionCharacters},
            {std::string(40, 'r'), QString(), refused::kV2DescriptionTooLong},
        };
        // Each case sets the reported description and may overwrite the field; OK must then send
        // nothing and show exactly one refusal.
        for (const auto& c : cases) {
            // The third argument edits the record before the run lists it; 0xC0 lists a fixed
            // address with fixed DNS.
            DialogRun run(0, 0xC0, [&](GatewayRecordV2& r) { r.m_description = c.reported; });
            run.Fill();
            if (c.typed.isEmpty()) {
                // A 40-character reported description is shown whole, even though typing stops at
                // 32 characters.
                QCOMPARE(run.Edit("description")->text(), QString::fromStdString(c.reported));
            } else {
                run.Edit("description")->setText(c.typed);
            }
            run.link.sent.clear();
            QTest::mouseClick(run.Find<QPushButton>("ok"), Qt::LeftButton);
            QVERIFY(run.link.sent.empty());
            QCOMPARE(run.prompter.Shown().size(), size_t{1});
            QCOMPARE(run.prompter.Shown()[0].text, QString::fromUtf8(c.message));
        }
    }

    void changePasswordNeedsTheSameTextTwice()
    {
        ScriptedPrompter prompter;
        CChangePassV2 dialog(prompter);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Skift adgangskode"));
        // The first password field has the focus as soon as the dialog is shown.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.PasswordEdit()));
        dialog.PasswordEdit()->setText(QStringLiteral("abc"));
        dialog.ConfirmationEdit()->setText(QStringLiteral("abd"));
        dialog.ConfirmationEdit()->setFocus();
        // abc against abd keeps the dialog open, warns, clears both fields and moves the focus
        // back to the first field, away from the confirmation field.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompter.Shown().size(), size_t{1});
        QCOMPARE(prompter.Shown()[0].text, QString::fromUtf8(refused::kPasswordMismatch));
        QCOMPARE(prompter.Shown()[0].caption, QStringLiteral("Fejl i adgangskode"));
        QCOMPARE(prompter.Shown()[0].icon, PromptIcon::Warning);
        QVERIFY(dialog.PasswordEdit()->text().isEmpty());
        QVERIFY(dialog.ConfirmationEdit()->text().isEmpty());
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.PasswordEdit()));

        // Trailing spaces in the new password are dropped, so "abc  " matches "abc" and abc is
        // taken, unlike the access code, which keeps its trailing space.
        dialog.PasswordEdit()->setText(QStringLiteral("abc  "));
        dialog.ConfirmationEdit()->setText(QStringLiteral("abc"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.TakePassword(), std::string("abc"));
    }

private:
    // Expects two frames since OK was pressed; the second one, the save, is opened under
    // SLOT_SESSION with the reply's key and value and then decoded into a record.
    static void VerifySave(DialogRun& run, const std::array<uint8_t, 16>& key)
    {
        QCOMPARE(run.link.sent.size(), size_t{2});
        bool ok = false;
        const auto data = OpenSecure(run.link.sent[1].bytes, SLOT_SESSION, key.data(), 5000, ok);
        QVERIFY(ok);
        GatewayRecordV2 sent;
        DecodeElements(sent, data.data(), data.size());
        QCOMPARE(sent.m_hostname, std::string("porten"));
        // The description goes out as the Windows-1252 bytes of "Lager æøå", as the form showed
        // it.
        QCOMPARE(sent.m_description, std::string("Lager \xE6\xF8\xE5"));
        // 0x40 is DHCP with fixed DNS, matching the row of that name in the keyboard test.
        QCOMPARE(sent.m_netFlags, uint8_t{0x40});
        QCOMPARE(sent.m_dns1, 0xC0000235u);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ParamsSetupVer2DialogTest)
#include "ParamsSetupVer2DialogTest.moc"
