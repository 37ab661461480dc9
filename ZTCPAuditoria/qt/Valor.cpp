/*
 * A line edit for currency amounts whose validator limits what can be typed, with ValorTexto's
 * functions converting between text and CY.
 */
#include "ZTCPAuditoria/qt/Valor.h"

#include "ZTCPAuditoria/ValorTexto.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

CValor::CValor(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits with '.' between thousands, then ',' and at most four decimals.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]{0,20}(,[0-9]{0,4})?")), this));
}

void CValor::SetValor(CY valor)
{
    setText(QString::fromLatin1(TextoDeValor(valor, 2)));
}

CY CValor::GetValorComoCurrency() const
{
    if (auto valor = ValorDeTexto(text().toLatin1().toStdString()))
        return *valor;
    // Text that does not convert gives zero, which callers cannot tell from a typed zero.
    return CY{};
}
