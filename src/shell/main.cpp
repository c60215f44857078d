#include "discovery/ui/QuarnelIcons.h"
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

    // Qt's own texts (message-box buttons, edit-field menus) in Danish like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Danish, QLocale::Denmark), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }

    quarnel::SingleInstance instance;
    if (!instance.Claim()) {
        if (instance.Problem().isEmpty()) {
            return 0; // the running instance has come forward
        }
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quarnel"), instance.Problem(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    quarnel::AppSeams seams;
    seams.makeHooks = &quarnel::MakeConfigDialogHooks;
    quarnel::CQuarnelApp quarnelApp(std::move(seams));
    QObject::connect(&instance, &quarnel::SingleInstance::RaiseRequested, &quarnelApp,
                     [&quarnelApp]() { quarnel::BringToFront(quarnelApp.MainFrame()); });
    if (!quarnelApp.InitInstance()) {
        return 1;
    }
    return QApplication::exec();
}
