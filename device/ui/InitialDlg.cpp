/*
 * Builds one labelled row per initial parameter and three buttons, each of which becomes a request
 * to the owner. Data passes through the owner's parameter table: CheckInitialFields normalises
 * every field and copies the values into the table only when all of them pass, and
 * ShowInitialParameters formats the table back into the fields. Every handler runs inside Busy,
 * which disables the buttons so that a click during a device wait cannot start a second request.
 */
#include "device/ui/InitialDlg.h"

#include "common/Prompts.h"
#include "common/TextFormat.h"
#include "common/ui/DialogKeys.h"
#include "common/ui/DialogUnits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CInitialDlg::CInitialDlg(IInitialDataRequests* owner, IPrompts* prompts, QWidget* parent)
    : QDialog(parent), m_pOwner(owner), m_pPrompts(prompts) {
    setWindowTitle(QStringLiteral("Initial Parameter"));
    setFont(DialogFont());

    // Rows follow InitialFields order, and m_fields[i] holds row i, so table index, field index
    // and row agree for CheckInitialFields and ShowInitialParameters.
    auto* grid = new QGridLayout;
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const InitialField& f = fields[i];
        const QString label = QString::fromLatin1(f.label);
        auto* edit = new QLineEdit(this);
        NameControl(edit, f.fieldId, label);
        edit->setAccessibleDescription(QString::fromLatin1(f.hint));
        // Wide enough for an eight-digit hex value with its 0x prefix.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0x00000000")));
        auto* text = new QLabel(label, this);
        text->setBuddy(edit);
        const int row = static_cast<int>(i);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(f.hint), this), row, 2);
        m_fields[i] = edit;
    }

    // Each spec pairs a control ID and label with its handler; m_buttons keeps the buttons in this
    // order for Busy.
    struct ButtonSpec {
        int id;
        const char* text;
        void (CInitialDlg::*handler)();
    };
    const ButtonSpec specs[] = {
        {kIdReadAllRegister, "Read All Register", &CInitialDlg::OnReadAllRegister},
        {kIdWriteInitialData, "Write Initial Data", &CInitialDlg::OnWriteInitialData},
        {kIdSaveFile, "Save File...", &CInitialDlg::OnSaveFile},
    };
    auto* buttonRow = new QHBoxLayout;
    for (size_t i = 0; i < std::size(specs); ++i) {
        auto* button = new QPushButton(QString::fromLatin1(specs[i].text), this);
        NameControl(button, specs[i].id, button->text());
        // Enter in a field must not start a flash write: no button is a default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, specs[i].handler);
        buttonRow->addWidget(button);
        m_buttons[i] = button;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* CInitialDlg::Field(int fieldId) const {
    // Maps an ID to its table index: 1129 gives 0 and 1142 gives 13, so the IDs must run
    // consecutively in InitialFields order; an ID outside that range makes at() throw
    // std::out_of_range.
    return m_fields.at(static_cast<size_t>(fieldId - 1129));
}

// A request that arrives while another runs is dropped, not queued; the buttons come back after fn
// returns, including when fn returns early.
template <typename Fn> void CInitialDlg::Busy(Fn&& fn) {
    if (m_bBusy) {
        return;
    }
    m_bBusy = true;
    for (QPushButton* b : m_buttons) {
        b->setEnabled(false);
    }
    fn();
    for (QPushButton* b : m_buttons) {
        b->setEnabled(true);
    }
    m_bBusy = false;
}

FieldValue CInitialDlg::ReadField(int fieldId, bool isHex) {
    QLineEdit* edit = Field(fieldId);
    const FieldValue value = ReadFieldText(edit->text(), isHex);
    // The normalised text is written back even when the value is later rejected.
    edit->setText(value.normal);
    return value;
}

bool CInitialDlg::CheckInitialFields() {
    // Values collect in a local copy, so a rejection leaves the owner's table as it was.
    InitialParameterTable values{};
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldValue v = ReadField(fields[i].fieldId, fields[i].hex);
        if (!InitialValueAccepted(static_cast<int>(i), v.value)) {
            m_pPrompts->Message(QString::fromUtf8(fields[i].message), QString(), PromptIcon::Information);
            m_fields[i]->setFocus();
            m_fields[i]->selectAll();
            return false;
        }
        values[i] = v.value;
    }
    m_pOwner->InitialParameters() = values;
    return true;
}

void CInitialDlg::ShowInitialParameters() {
    const InitialParameterTable& table = m_pOwner->InitialParameters();
    const auto& fields = InitialFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Hex fields show at least four zero-padded digits, e.g. 4660 becomes 0x1234; other fields
        // show the value as a decimal int.
        m_fields[i]->setText(fields[i].hex ? QFormat("0x%04x", table[i])
                                           : QFormat("%d", static_cast<int>(table[i])));
    }
}

void CInitialDlg::OnReadAllRegister() {
    Busy([this] {
        m_pOwner->ReadInitialData();
        ShowInitialParameters();
    });
}

void CInitialDlg::OnWriteInitialData() {
    Busy([this] {
        if (!CheckInitialFields()) {
            return;
        }
        int result = 0;
        {
            // The wait cursor ends with this block, before the result message appears.
            CWaitCursor wait(*m_pPrompts);
            result = m_pOwner->WriteInitialData();
        }
        // Only -1 counts as a failure; any other result reports success.
        m_pPrompts->Message(result == -1 ? QStringLiteral("Flash Write Error!!!")
                                         : QStringLiteral("Flash Write Done."),
                            QString(), PromptIcon::None);
    });
}

void CInitialDlg::OnSaveFile() {
    Busy([this] {
        if (!CheckInitialFields()) {
            return;
        }
        // The block is built from the table that was just checked, before the user picks a path.
        const InitialDataBlock block = BuildInitialDataBlock(m_pOwner->InitialParameters());
        FileDialogSpec request;
        request.title = QStringLiteral("Save InitialData File");
        request.filter = QStringLiteral("InitialData Files (*.bin)|*.bin||");
        request.defaultSuffix = QStringLiteral("bin");
        request.confirmOverwrite = true;
        const std::optional<QString> path = m_pPrompts->SaveFileName(request);
        // A cancelled file dialog ends the request without a message.
        if (!path) {
            return;
        }
        QString error;
        bool saved = false;
        {
            CWaitCursor wait(*m_pPrompts);
            saved = SaveInitialDataFile(*path, block, &error);
        }
        if (saved) {
            m_pPrompts->Message(QStringLiteral("Save Initila Data File. "), QString(), PromptIcon::None);
        } else {
            m_pPrompts->Message(
                QStringLiteral("The initial data file could not be written:\n%1\n%2").arg(*path, error),
                QString(), PromptIcon::Warning);
        }
    });
}

void CInitialDlg::keyPressEvent(QKeyEvent* event) {
    // When ClickFocusedButton reports a click, the key is consumed; otherwise it goes to QDialog.
    if (IsEnterKey(event) && ClickFocusedButton(this)) {
        return;
    }
    QDialog::keyPressEvent(event);
}
