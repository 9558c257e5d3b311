#pragma once

#include <QString>
#include <QWidget>

class QProgressBar;

namespace zanto {

// A progress bar for long work on the window's own thread. It starts hidden; ShowAt shows it at
// a place of the window (over a button the user must not press meanwhile) and starts it at 0 of
// Max. Value is how far the work is (kept within 0 to max); Text is a progress text shown on the
// bar, followed by the percentage when showpercentage is set. Every change of Value or Text is
// painted at once, since the work does not return to the event loop while it runs.
//
// The bar is placed by ShowAt, so it belongs outside the window's layouts.
class ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(bool showpercentage READ showpercentage WRITE setShowpercentage)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    int max() const { return max_; }
    void setMax(int max);
    int Value() const { return value_; }
    void setValue(int value);
    bool showpercentage() const { return showPercentage_; }
    void setShowpercentage(bool on);
    QString Text() const { return text_; }
    void setText(const QString& text);

    // Shows the bar with the given place and size in its parent's coordinates, Value 0 of Max.
    Q_INVOKABLE void ShowAt(int Max, int Left, int Top, int Width, int Height);
    // Shows the bar exactly over a widget of the same window, Value 0 of Max.
    void ShowAt(int Max, const QWidget* over);
    // Enabled and SetFocus answer as every control does.
    Q_INVOKABLE void SetFocus() { setFocus(); }

    QProgressBar* bar() const { return bar_; }

private:
    void refresh();

    QProgressBar* bar_;
    int max_ = 100;
    int value_ = 0;
    bool showPercentage_ = false;
    QString text_;
};

}  // namespace zanto
