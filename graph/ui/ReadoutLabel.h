#pragma once
// A cursor readout under the graph (labels 1048, 1049 and 1052): its text centred, wrapped to the
// label's width and never drawn outside it. A line too long for the label breaks between words,
// or inside a word that is longer than the line ("2026/12/13 00:03:34" reads as the date over the
// time; a long item name runs on over the next line). When the lines outnumber the label's height,
// the last line of text (the value) stays and the name before it is cut short with an ellipsis;
// the whole text is then the label's tooltip, and it is always its accessible text.

#include <QLabel>
#include <QStringList>

class CReadoutLabel final : public QLabel {
public:
    explicit CReadoutLabel(QWidget* parent = nullptr);

    // The lines as they are drawn at the label's present size, top to bottom.
    QStringList DisplayedLines() const;
    // Whether DisplayedLines() leaves part of the text out.
    bool IsShortened() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Lines {
        QStringList shown;
        bool shortened = false;
    };
    Lines LayOut() const;
};
