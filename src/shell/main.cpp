/*
 * Starts the program: it names the application, installs Danish texts for Qt's own widgets, makes
 * sure only one instance runs per user, then builds the application object and runs the event
 * loop. A second start asks the running instance to come forward and ends with 0; a start that
 * cannot run at all shows SingleInstance's reason and ends with 1.
 */
#include "discovery/ui/QuarnelIcons.h"
#include "shell/AccessibleWindowsLog.h"
#include "shell/CMainFrame.h"
#include "shell/ConfigDialogWiring.h"
#include "shell/CQuarnelApp.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Halmor Quarnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quarnel"));
    QGuiApplication::setWindowIcon(quarnel::ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("dk.halmor.Quarnel"));

    // Qt's own texts (message-box buttons, edit-field menus) in Danish like the rest: the copy
    // installed with the program, else Qt's.
    QTranslator qtTexts;
    // The folder installed next to the program is tried first; the loop stops at the first folder
    // that loads, so Qt's own translations are only a fallback.
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quarnel/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qtTexts.load(QLocale(QLocale::Danish, QLocale::Denmark), QStringLiteral("qtbase"),
                         QStringLiteral("_"), folder)) {
            // installTranslator keeps a pointer, so qtTexts must stay alive until exec returns,
            // which it does as a local of main.
            QCoreApplication::installTranslator(&qtTexts);
            break;
        }
    }

    quarnel::SingleInstance instance;
    if (!instance.Claim()) {
        // An empty Problem() after a failed Claim means the running instance answered, so this
        // start is not an error.
        if (instance.Problem().isEmpty()) {
            return 0; // the running instance has come forward
        }
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quarnel"), instance.Problem(),
                        QMessageBox::Ok);
        // Plain text, so a path or message containing markup is shown as it stands.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    quarnel::AppSeams seams;
    seams.makeHooks = &quarnel::MakeConfigDialogHooks;
    quarnel::CQuarnelApp quarnelApp(std::move(seams));
    // The lambda runs on each RaiseRequested; with quarnelApp as context the connection ends if
    // that object is destroyed.
    QObject::connect(&instance, &quarnel::SingleInstance::RaiseRequested, &quarnelApp,
                     [&quarnelApp]() { quarnel::BringToFront(quarnelApp.MainFrame()); });
    if (!quarnelApp.InitInstance()) {
        return 1;
    }
    quarnel::AccessibleWindowsLog::FromEnvironment(&application);
    return QApplication::exec();
}
