#pragma once
// RangeValidator: an integer validator for the line edits of the pages whose
// values outside the range cannot be typed at all (QIntValidator lets a
// number of the right length through as "intermediate", and a save would
// then store it).

#include <QIntValidator>

class RangeValidator : public QIntValidator {
public:
    RangeValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

    State validate(QString& input, int& pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        if (state != Intermediate || input.isEmpty() || input == QLatin1String("-"))
            return state;
        bool number = false;
        const int value = input.toInt(&number);
        // More digits only take a number further from zero: beyond the range it stays beyond.
        return number && ((value >= 0 && value > top()) || (value < 0 && value < bottom())) ? Invalid : state;
    }
};
