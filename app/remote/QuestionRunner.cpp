/*
 * Sends yes/no questions through one shared function object and falls back to a modal message box
 * while that object is empty. Installing a runner hands back the previous one, so a caller can
 * restore it afterwards.
 */
#include "QuestionRunner.h"

#include <QMessageBox>
#include <QPushButton>

#include "CTitleBar.h"

namespace {

int AskByMessageBox(const Question& q)
{
    QMessageBox box(QMessageBox::Question, q.title, q.text, QMessageBox::NoButton, q.parent);
    box.setTextFormat(Qt::PlainText);  // device names are shown as they are
    QPushButton* yes = box.addButton(q.yes, QMessageBox::YesRole);
    QPushButton* no = box.addButton(q.no, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    CTitleBar::install(&box);
    box.exec();
    // Buttons with their own text have no standard button code, so the pointer decides.
    if (box.clickedButton() == yes)
        return 0;
    if (box.clickedButton() == no)
        return 1;
    return -1;
}

QuestionRunner& Runner()
{
    static QuestionRunner runner;
    return runner;
}

}  // namespace

int askQuestion(const Question& question)
{
    return Runner() ? Runner()(question) : AskByMessageBox(question);
}

QuestionRunner setQuestionRunner(QuestionRunner runner)
{
    QuestionRunner before = Runner();
    Runner() = std::move(runner);
    return before;
}
