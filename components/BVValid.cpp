/*
 * Parses and validates dates, date-times and whole and decimal numbers typed into line edits, and
 * reports values that fail. A small scanner reads "m/d/yyyy" dates and "h:n[:s[.fraction]]" times,
 * allowing blanks before each number and separator. Integers and floats are trimmed of outer
 * blanks and read with std::from_chars. The Validate functions read a mask edit's text as its
 * field reads it, parse it, and on failure show a modal error, set the default back where they
 * take one, and return focus to the control.
 */
#include "components/BVValid.h"

#include "components/BVMaskEdit.h"
#include "platform/modal/Modal.h"

#include <QLineEdit>
#include <QStringView>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A small scanner over the text: blanks are skipped before every number and separator.
struct Scanner {
    // A view only: the scanned string must outlive the scanner, as the caller's argument does in
    // StrToDate and StrToDateTime.
    QStringView s;
    qsizetype pos = 0;

    void skipBlanks() {
        while (pos < s.size() && s[pos] == u' ')
            ++pos;
    }
    // Skips blanks first, so trailing blanks count as the end: "12/31/1999  " still reads as a
    // date.
    bool atEnd() {
        skipBlanks();
        return pos >= s.size();
    }
    bool scanChar(QChar c) {
        skipBlanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Reads 1 to maxDigits decimal digits; digits gets their count.
    bool scanNumber(int maxDigits, int& value, int* digits = nullptr) {
        // Callers give up on any false, so pos is not restored. At most nine digits are read, so v
        // cannot overflow an int.
        skipBlanks();
        int n = 0;
        int v = 0;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
            if (++n > maxDigits)
                return false;
            v = v * 10 + (s[pos].unicode() - u'0');
            ++pos;
        }
        if (n == 0)
            return false;
        value = v;
        if (digits)
            *digits = n;
        return true;
    }
};

// Month, day and year, in that order; the year must have exactly four digits. "2/30/2000" fails
// QDate::isValid, and year 0000 is refused by y < 1.
std::optional<QDate> scanDate(Scanner& sc) {
    int m = 0, d = 0, y = 0, yearDigits = 0;
    if (!sc.scanNumber(2, m) || !sc.scanChar(u'/') || !sc.scanNumber(2, d) || !sc.scanChar(u'/')
        || !sc.scanNumber(4, y, &yearDigits) || yearDigits != 4)
        return std::nullopt;
    if (y < 1 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

QString trimmedBlanks(const QString& s) {
    // Only spaces are trimmed; a tab is left in and makes the number fail.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// The text the validators look at: a mask edit's text as the field reads it.
QString controlText(QLineEdit* edit) {
    // An untouched date mask gives "  /  /    ", which fails StrToDate because no digit is found.
    if (auto* mask = qobject_cast<TBVMaskEdit*>(edit))
        return mask->maskedText();
    return edit->text();
}

// ValidateDate checks only these; a plain edit without an input mask passes unchecked.
bool isMaskEdit(QWidget* control) {
    if (qobject_cast<TBVMaskEdit*>(control))
        return true;
    auto* edit = qobject_cast<QLineEdit*>(control);
    return edit && !edit->inputMask().isEmpty();
}

void showError(QWidget* control, const QString& msg) {
    // The box is parented to the control's window, or to none when there is no control.
    platform::modal::messageBox(control ? control->window() : nullptr, QMessageBox::Critical,
                                QStringLiteral("Error"), msg, QMessageBox::Ok, QMessageBox::Ok);
}

void checkInteger(QWidget* control, qint32 def, qint32 limit, const QString& invalidMsg,
                  const QString& rangeMsg) {
    // Controls that are not line edits are skipped. Text past qint32 fails StrToInt, so it gets
    // invalidMsg rather than rangeMsg: "3000000000" gives "Invalid Integer".
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit)
        return;
    const auto value = StrToInt(controlText(edit));
    // The accepted range is -limit to limit.
    if (!value)
        ShowIntError(control, def, invalidMsg);
    else if (*value > limit || *value < -limit)
        ShowIntError(control, def, rangeMsg);
}

} // namespace

// The whole text must be the date: "12/31/1999 10:00" is refused here but accepted by
// StrToDateTime.
std::optional<QDate> StrToDate(const QString& S) {
    Scanner sc{S};
    auto date = scanDate(sc);
    if (!date || !sc.atEnd())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> StrToDateTime(const QString& S) {
    Scanner sc{S};
    auto date = scanDate(sc);
    if (!date)
        return std::nullopt;
    // A date alone gives midnight.
    if (sc.atEnd())
        return QDateTime(*date, QTime(0, 0));
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!sc.scanNumber(2, h) || !sc.scanChar(u':') || !sc.scanNumber(2, n))
        return std::nullopt;
    // Seconds are optional, and a trailing colon with nothing after it is accepted: "1/2/2000
    // 10:30:" gives 10:30:00.
    if (sc.scanChar(u':') && !sc.atEnd()) {
        if (!sc.scanNumber(2, sec))
            return std::nullopt;
        // The dot must follow the seconds directly, with no blank before it.
        if (sc.pos < sc.s.size() && sc.s[sc.pos] == u'.') {
            ++sc.pos;
            int digits = 0;
            int frac = 0;
            if (!sc.scanNumber(9, frac, &digits))
                return std::nullopt;
            // The fraction is scaled to milliseconds: ".5" gives 5 with one digit, which becomes
            // 500. ".1234" becomes 123, with the extra digit dropped, not rounded.
            while (digits > 3) {
                frac /= 10;
                --digits;
            }
            while (digits < 3) {
                frac *= 10;
                ++digits;
            }
            ms = frac;
        }
    }
    if (!sc.atEnd() || !QTime::isValid(h, n, sec, ms))
        return std::nullopt;
    return QDateTime(*date, QTime(h, n, sec, ms));
}

namespace {

// from_chars reports overflow as an error, so a number past Int's range gives no value. A blank
// inside the digits leaves ptr short of last and is refused.
template <class Int>
std::optional<Int> scanInteger(const QString& S) {
    const std::string text = trimmedBlanks(S).toStdString();
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        // from_chars takes a "-" but no "+": "+-5" must not slip through as -5.
        if (first == last || *first < '0' || *first > '9')
            return std::nullopt;
    }
    Int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint32> StrToInt(const QString& S) {
    return scanInteger<qint32>(S);
}

std::optional<qint64> StrToInt64(const QString& S) {
    return scanInteger<qint64>(S);
}

std::optional<long double> StrToFloat(const QString& S) {
    const std::string text = trimmedBlanks(S).toStdString();
    const char* first = text.data();
    const char* last = first + text.size();
    // The sign is taken off here and applied at the end, because from_chars takes no "+". "-.5"
    // gives -0.5.
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // Only a digit or the decimal point may start the number: no "inf", "nan" or second sign.
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return std::nullopt;
    long double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // An overflowing exponent such as "1e99999" is refused through ec or isfinite.
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QString FloatToStr(long double Value) {
    if (Value == 0)
        return QStringLiteral("0");  // also for -0
    // to_chars keeps the whole extended range and ignores the C locale.
    char buffer[64];
    // Fifteen significant digits: 0.00001 becomes "1e-05" and then "1E-5" below. A failed
    // conversion gives "0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
    if (ec != std::errc())
        return QStringLiteral("0");
    QString text = QString::fromLatin1(buffer, end - buffer);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    // "1e+20" -> "1E20", "1e-05" -> "1E-5"
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QString sign;
    if (exponent.startsWith(u'-'))
        sign = QStringLiteral("-");
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+'))
        exponent.remove(0, 1);
    // Leading zeros go but one digit stays, so an exponent of "00" becomes "0".
    while (exponent.size() > 1 && exponent.startsWith(u'0'))
        exponent.remove(0, 1);
    return mantissa + u'E' + sign + exponent;
}

void ValidateDate(QWidget* Control) {
    if (!isMaskEdit(Control))
        return;
    auto* edit = static_cast<QLineEdit*>(Control);
    if (!StrToDate(controlText(edit))) {
        showError(Control, QStringLiteral("Invalid Date"));
        Control->setFocus();
    }
}

void ValidateSmallInt(QWidget* Control, qint32 Default) {
    checkInteger(Control, Default, 32767, QStringLiteral("Invalid Small Integer"),
                 QStringLiteral("Small Integers cannot exceed +/- 32767"));
}

void ValidateInteger(QWidget* Control, qint32 Default) {
    checkInteger(Control, Default, 2147483647, QStringLiteral("Invalid Integer"),
                 QStringLiteral("Integers cannot exceed +/- 2147483647"));
}

// Unlike checkInteger, no range message: any text that is not a valid qint64 is reported as
// "Invalid Integer".
void ValidateLargeInt(QWidget* Control, qint64 Default) {
    auto* edit = qobject_cast<QLineEdit*>(Control);
    if (!edit || StrToInt64(controlText(edit)))
        return;
    showError(Control, QStringLiteral("Invalid Integer"));
    edit->setText(QString::number(Default));
    edit->setFocus();
}

// Only the form is checked here; whether the value fits a double is FloatInRange's question.
void ValidateFloat(QWidget* Control, long double Default) {
    auto* edit = qobject_cast<QLineEdit*>(Control);
    if (!edit)
        return;
    if (!StrToFloat(controlText(edit)))
        ShowFloatError(Control, QStringLiteral("Invalid Floating Point Number!"), Default);
}

bool IsValidDate(const QString& S) {
    return StrToDate(S).has_value();
}

// A long double can hold values past a double's range. The cast turns "1e400" into infinity and
// "1e-400" into 0 with a nonzero source, and both give false.
bool FloatInRange(const QString& S) {
    const auto v = StrToFloat(S);
    if (!v)
        return true;  // no number: that is the conversion's refusal, not the range's
    const double d = static_cast<double>(*v);
    return std::isfinite(d) && (d != 0 || *v == 0);
}

QString FloatRangeMessage() { return QStringLiteral("Floating Point Number out of range!"); }

bool IsValidFloat(const QString& S) {
    return StrToFloat(S).has_value();
}

// The message is shown before the default text is set and focus returned.
void ShowIntError(QWidget* Control, qint32 Default, const QString& Msg) {
    showError(Control, Msg);
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        edit->setText(QString::number(Default));
        edit->setFocus();
    }
}

void ShowFloatError(QWidget* Control, const QString& Msg, long double Default) {
    showError(Control, Msg);
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        edit->setText(FloatToStr(Default));
        edit->setFocus();
    }
}
