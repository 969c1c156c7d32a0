#pragma once

#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

// A table cell that keeps its text, tool tip, colour and alignment in itself,
// not as one stored value each: a long list has hundreds of thousands of
// cells, and each stored value would be one more allocation to make when the
// list fills and to free when its page goes. Other roles (check marks, fonts,
// row data) are stored as in any cell.
class CelulaTabela : public QTableWidgetItem {
public:
    explicit CelulaTabela(const QString& texto, int tipo = Type);

    CelulaTabela* comDica(const QString& dica);
    CelulaTabela* comCor(const QVariant& cor);
    CelulaTabela* alinhada(int alinhamento);

    QVariant data(int papel) const override;
    void setData(int papel, const QVariant& valor) override;

private:
    QString m_texto;
    QString m_dica;
    QVariant m_cor;
    int m_alinhamento = 0;
};
