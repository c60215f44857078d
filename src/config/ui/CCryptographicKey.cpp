/*
 * Builds the encryption-key dialog for a v1 gateway, with a key field, a generate button, and save
 * and cancel buttons. Generate and save go to a CryptographicKeyLogic. That logic reads the field
 * through ReadKey, fills it through ShowKey and ends the dialog through Finish. The logic is
 * created after every widget exists, because it keeps this dialog as its form. The logged-in
 * password and the random source are moved into it. The destructor unregisters the logic from the
 * base and then empties the key field.
 */
#include "config/ui/CCryptographicKey.h"

#include "config/core/CryptographicKeyLogic.h"
#include "config/core/V1Secrets.h"
#include "config/ui/DialogWidgets.h"
#include "config/ui/V1Widgets.h"
#include "texts/V1Texts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarnel {

CCryptographicKey::CCryptographicKey(V1DialogEnvironment environment, const std::string& macText,
                                     std::string password, QWidget* parent, std::function<uint32_t()> random)
    : CComServerDialog(parent)
{
    setObjectName(QStringLiteral("cryptographicKey"));
    setWindowTitle(QString::fromUtf8(v1texts::kKeyCaption));

    auto* layout = new QVBoxLayout(this);
    auto* help = WrappedText(v1texts::kKeyHelp, this);
    help->setObjectName(QStringLiteral("help"));
    layout->addWidget(help);
    auto* row = new QHBoxLayout;
    QLabel* label = Caption(v1texts::kKeyLabel, this);
    m_key = LabelledEdit("key", label, this);
    // This caps typing, pasting and set text at V1_KEY_LENGTH characters.
    m_key->setMaxLength(static_cast<int>(V1_KEY_LENGTH));
    // These hints ask input methods not to predict, learn from or capitalise what is typed.
    m_key->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The minimum width is 17 widths of 'W', a wide letter; for example, a 10-pixel 'W' gives 170
    // pixels.
    m_key->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 17);
    row->addWidget(label);
    row->addWidget(m_key, 1);
    layout->addLayout(row);
    m_generate = Button(v1texts::kGenerateButton, "generate", this);
    auto* generateRow = new QHBoxLayout;
    generateRow->addStretch(1);
    generateRow->addWidget(m_generate);
    layout->addLayout(generateRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = Button(v1texts::kSaveButton, "save", this);
    QPushButton* cancel = Button(v1texts::kCancelButton, "cancel", this);
    buttons->addButton(save, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // Save calls the overridden accept, which hands over to the logic instead of closing.
    connect(save, &QPushButton::clicked, this, &CCryptographicKey::accept);
    connect(cancel, &QPushButton::clicked, this, &CCryptographicKey::reject);
    layout->addWidget(buttons);
    SetEnterButton(this, save);

    SizeForWrappedText(this, fontMetrics().averageCharWidth() * 64);
    m_key->setFocus();

    // The random source is passed on as given, including the default empty function, and the logic
    // decides what to do with it.
    m_logic = std::make_unique<CryptographicKeyLogic>(environment.link, PrompterFor(environment.prompter),
                                                      *this, macText, std::move(password), std::move(random));
    SetLogic(m_logic.get());
    CryptographicKeyLogic* logic = m_logic.get();
    connect(m_generate, &QPushButton::clicked, this, [logic] { logic->OnGenerate(); });
}

CCryptographicKey::~CCryptographicKey()
{
    // The logic is unregistered before m_logic is destroyed, so the base cannot reach it during
    // teardown.
    SetLogic(nullptr);
    // The key text is emptied before the widgets are destroyed.
    m_key->clear();
}

void CCryptographicKey::accept()
{
    m_logic->OnSave();
}

std::optional<std::string> CCryptographicKey::ReadKey() const
{
    return SecretText(m_key);
}

void CCryptographicKey::ShowKey(const std::string& key)
{
    m_key->setText(FromWire(key));
}

} // namespace quarnel
