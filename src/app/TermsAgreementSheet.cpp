/*
 * Builds a fixed-size modal dialog around the licence text in one of two forms, chosen once by
 * readOnly. Read-only mode adds a Done button that accepts the dialog. Agreement mode adds four
 * pledge rows, two checkboxes, Quit and Agree, and the reject and closeEvent overrides keep the
 * dialog open. Agree is enabled only while both boxes are checked, and agreeing calls the callback
 * without closing anything. Widgets of the other mode stay null, so their accessors return null.
 */
#include "TermsAgreementSheet.h"

#include "AppTheme.h"
#include "LicenseTerms.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a row with a symbol at the leading edge and wrapping plain text beside it; both the
// heading and each pledge point use it.
QWidget *iconRow(const QString &symbol, const QString &text, const QFont &font, int iconSize, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Like the text, the icon takes the default foreground.
    auto *icon = new SymbolLabel(symbol, iconSize, AppTheme::foreground(), row);
    auto *label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

TermsAgreementSheet::TermsAgreementSheet(bool readOnly, std::function<void()> onAgree, QWidget *parent)
    : QDialog(parent), m_readOnly(readOnly), m_onAgree(std::move(onAgree))
{
    setObjectName(QStringLiteral("termsSheet"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setFixedWidth(600);
    setStyleSheet(QStringLiteral("QDialog#termsSheet { background: %1; }").arg(AppTheme::css(AppTheme::canvas())));
    // Only the agreement sheet loses its title-bar close button, in line with its closeEvent
    // handling.
    if (!readOnly)
        setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // SetFixedSize makes the dialog take its layout's size hint, so the sheet fits its content and
    // cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *heading = iconRow(QStringLiteral("doc.text"), readOnly ? tr("Licence Terms") : tr("Before you start"),
                            AppTheme::font(17, QFont::Bold), 20, this);
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);

    if (!readOnly) {
        auto *points = new QWidget(this);
        points->setObjectName(QStringLiteral("points"));
        auto *pointsLayout = new QVBoxLayout(points);
        pointsLayout->setContentsMargins(0, 0, 0, 0);
        pointsLayout->setSpacing(6);
        const QStringList texts = {
            QStringLiteral("Sonvale is a professional tool, provided as is."),
            QStringLiteral("You are responsible for the networks you scan or change. Only use it on networks you "
                           "own or are authorised to work on."),
            QStringLiteral("Changes to Wi-Fi, Ethernet and Device Rescue can interrupt network access. Review every "
                           "change before applying it."),
            QStringLiteral("Scan results and sites are stored only on this Mac. Nothing is sent to us."),
        };
        for (const QString &text : texts) {
            QWidget *row = iconRow(QStringLiteral("checkmark.shield"), text, AppTheme::font(12), 14, points);
            row->setProperty("pointRow", true);
            pointsLayout->addWidget(row);
        }
        layout->addWidget(points);
    }

    m_termsBox = new QPlainTextEdit(LicenseTerms::text(), this);
    m_termsBox->setObjectName(QStringLiteral("termsBox"));
    m_termsBox->setReadOnly(true);
    // Selectable and copyable, but no text caret: it is not an editor.
    m_termsBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_termsBox->setFont(AppTheme::monospacedFont(10));
    m_termsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The read-only sheet has no points or checkboxes, and its box gets 420 pixels of height
    // instead of 220.
    m_termsBox->setFixedHeight(readOnly ? 420 : 220);
    // 600 minus the 24-pixel margins on both sides, so the box spans the dialog's whole inner
    // width.
    m_termsBox->setFixedWidth(600 - 48);
    // The 12-point inset belongs to the scrolled text; the scroll bar sits at
    // the box's edge.
    m_termsBox->document()->setDocumentMargin(12);
    // With the viewport's own fill off and its stylesheet background transparent, the box's panel
    // colour and rounded corners show behind the text.
    m_termsBox->viewport()->setAutoFillBackground(false);
    m_termsBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 9px; }"
                                             "QPlainTextEdit > QWidget { background: transparent; }")
                                  .arg(AppTheme::css(AppTheme::panel())));
    layout->addWidget(m_termsBox);

    if (readOnly) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        m_done = new QPushButton(tr("Done"), this);
        m_done->setObjectName(QStringLiteral("doneButton"));
        m_done->setDefault(true);
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
        row->addWidget(m_done);
        layout->addLayout(row);
    } else {
        m_agreesToTerms = new QCheckBox(tr("I have read and agree to the licence terms"), this);
        m_agreesToAuthorisedUse
            = new QCheckBox(tr("I will only use Sonvale on networks I own or am authorised to work on"), this);
        layout->addWidget(m_agreesToTerms);
        layout->addWidget(m_agreesToAuthorisedUse);

        auto *row = new QHBoxLayout;
        m_quit = new QPushButton(tr("Quit"), this);
        m_quit->setObjectName(QStringLiteral("quitButton"));
        // Without auto-default, Return never triggers Quit; it goes to Agree, the default button,
        // and only while Agree is enabled.
        m_quit->setAutoDefault(false);
        // The doubled ampersand shows one literal ampersand, since a single one would mark a
        // keyboard mnemonic.
        m_agree = new QPushButton(tr("Agree && Continue"), this);
        m_agree->setObjectName(QStringLiteral("agreeButton"));
        m_agree->setProperty("prominent", true);
        m_agree->setDefault(true);
        row->addWidget(m_quit);
        row->addStretch(1);
        row->addWidget(m_agree);
        layout->addLayout(row);

        connect(m_agreesToTerms, &QCheckBox::toggled, this, &TermsAgreementSheet::updateAgreeButton);
        connect(m_agreesToAuthorisedUse, &QCheckBox::toggled, this, &TermsAgreementSheet::updateAgreeButton);
        connect(m_agree, &QPushButton::clicked, this, [this] {
            // Agreement is reported; closing is the presenter's business.
            if (m_agreesToTerms->isChecked() && m_agreesToAuthorisedUse->isChecked() && m_onAgree)
                m_onAgree();
        });
        // Queued, so the application quits from the event loop after the click handler has
        // returned, not from inside it.
        connect(m_quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        updateAgreeButton();
    }
}

void TermsAgreementSheet::updateAgreeButton()
{
    // Called only in agreement mode, the only mode where these pointers are set.
    m_agree->setEnabled(m_agreesToTerms->isChecked() && m_agreesToAuthorisedUse->isChecked());
}

// In agreement mode every reject() call, not only Escape, is dropped, so the dialog stays open and
// reports no rejection.
void TermsAgreementSheet::reject()
{
    // Escape closes only the read-only sheet.
    if (m_readOnly)
        QDialog::reject();
}

// A close request from the window system is ignored in agreement mode, so the sheet stays up;
// read-only mode closes normally.
void TermsAgreementSheet::closeEvent(QCloseEvent *event)
{
    if (m_readOnly)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
