#pragma once

#include <QFrame>

// A rounded panel (radius 10) with a 1-point outline: blue at 70 % when
// selected, the faint border otherwise. Adds no padding of its own.
class CardSurface : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
public:
    explicit CardSurface(bool selected = false, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor strokeColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
};

// Puts content on a card surface; the caller pads the content first.
CardSurface *cardSurface(QWidget *content, bool selected);
