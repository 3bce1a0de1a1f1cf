#pragma once

#include <QString>

#include <memory>
#include <vector>

// A number as a spreadsheet in Norwegian shows it under a number format code of the workbook
// (the codes are written in the en-US notation: "." for the decimal point, "," for groups).
namespace datasource::detail {

// The number a cell's value holds, as QString::toDouble reads it; the plain decimals a sheet
// writes ("2.25", "-1E-3") are read without the detour through Qt's locale machinery.
double ParseNumber(QStringView text, bool* ok);

// General: up to 15 significant digits, a decimal comma, an exponent for very large or small.
QString FormatGeneral(double value);

// The code of a built-in format number that a workbook uses without writing it, as Norwegian
// settings show it; empty when the number is none of them.
QString BuiltinFormatCode(int id);

class NumberFormat {
public:
    explicit NumberFormat(const QString& code);
    ~NumberFormat();
    NumberFormat(NumberFormat&&) noexcept;
    NumberFormat& operator=(NumberFormat&&) noexcept;

    // False when the code holds what this cannot render (fractions, conditions): the caller
    // shows General instead.
    bool supported() const { return supported_; }
    bool isGeneral() const { return general_; }
    // The value as shown; date1904 chooses the workbook's date system for date codes.
    QString format(double value, bool date1904) const;
    // The same without the quick way of the plain codes: what that way is held to.
    QString formatLiterally(double value, bool date1904) const;

    struct Section;

private:
    QString formatWith(double value, bool date1904, bool quick) const;

    std::vector<Section> sections_;
    bool supported_ = true;
    bool general_ = false;
};

} // namespace datasource::detail
