/*
 * Carries text between the form a person wrote and the form Qt widgets take. The setters for
 * buttons, group boxes, actions and tabs pass it through shortcutFree, and the readers for buttons
 * and tabs undo that with readAs, so a text reads back as it was set. Labels and tool tips go
 * other ways: a label is switched to plain text, a tool tip is escaped only where Qt would take it
 * for markup.
 */
#include "platform/ui/WrittenText.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

namespace platform::ui {

QString shortcutFree(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString readAs(const QString &label) {
    QString out;
    out.reserve(label.size());
    // A pair gives one "&" and the index steps over its second half, so "&&&" reads "&": one from
    // the pair, nothing from the mark left at the end.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&')) {
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&')) out += label[++i];
            continue;
        }
        out += label[i];
    }
    return out;
}

void setWritten(QAbstractButton *button, const QString &text) { button->setText(shortcutFree(text)); }

void setWritten(QGroupBox *box, const QString &title) { box->setTitle(shortcutFree(title)); }

void setWritten(QAction *action, const QString &text) {
    action->setText(shortcutFree(text));
    action->setIconText(shortcutFree(text)); // a tool button's text otherwise drops every first "&"
}

void setWritten(QLabel *label, const QString &text) {
    // Without this, QLabel guesses the format from the text and could render "<b>" as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

int addWrittenTab(QTabBar *bar, const QString &text) { return bar->addTab(shortcutFree(text)); }

int addWrittenTab(QTabWidget *tabs, QWidget *page, const QString &text) {
    return tabs->addTab(page, shortcutFree(text));
}

void setWrittenTab(QTabBar *bar, int index, const QString &text) { bar->setTabText(index, shortcutFree(text)); }

QString writtenText(const QAbstractButton *button) { return readAs(button->text()); }

QString writtenTabText(const QTabBar *bar, int index) { return readAs(bar->tabText(index)); }

QString writtenToolTip(const QString &text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setWrittenToolTip(QWidget *widget, const QString &text) { widget->setToolTip(writtenToolTip(text)); }

QString readToolTip(const QString &toolTip) {
    if (!Qt::mightBeRichText(toolTip)) return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

} // namespace platform::ui
