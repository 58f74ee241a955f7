#pragma once
// The yes/no questions of the remote-configuration windows (restart the
// device, delete a user): one runner, replaceable so tests answer them
// without a modal loop.

#include <QString>

#include <functional>

class QWidget;

struct Question {
    QWidget* parent = nullptr;
    QString title;
    QString text;
    QString yes;  // button 0, the default
    QString no;   // button 1
};

// Returns 0 for the first button, 1 for the second, -1 when the question was escaped.
using QuestionRunner = std::function<int(const Question&)>;

// Asks through the installed runner (a modal message box unless replaced).
int askQuestion(const Question& question);
// Installs a runner; an empty one brings the message box back. The runner before.
QuestionRunner setQuestionRunner(QuestionRunner runner);
