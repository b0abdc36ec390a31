#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The terms-of-use sheet. In agreement mode it cannot be dismissed: the
// user agrees (both toggles, then "Agree & Continue") or quits. In
// read-only mode it only offers "Done".
class TermsAgreementSheet : public QDialog {
    Q_OBJECT
public:
    TermsAgreementSheet(bool readOnly, std::function<void()> onAgree, QWidget *parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    QPushButton *agreeButton() const { return m_agree; }
    QPushButton *quitButton() const { return m_quit; }
    QPushButton *doneButton() const { return m_done; }
    QCheckBox *termsToggle() const { return m_agreesToTerms; }
    QCheckBox *authorisedUseToggle() const { return m_agreesToAuthorisedUse; }
    QPlainTextEdit *termsBox() const { return m_termsBox; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateAgreeButton();

    bool m_readOnly;
    std::function<void()> m_onAgree;
    QCheckBox *m_agreesToTerms = nullptr;
    QCheckBox *m_agreesToAuthorisedUse = nullptr;
    QPushButton *m_agree = nullptr;
    QPushButton *m_quit = nullptr;
    QPushButton *m_done = nullptr;
    QPlainTextEdit *m_termsBox = nullptr;
};
