#pragma once

#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

#include <memory>

// A table cell that keeps its text and alignment in itself, and its tool tip
// and colour in one small block made only for a cell that has either, not as
// one stored value each: a long list has hundreds of thousands of cells, and
// each stored value would be one more allocation to make when the list fills
// and to free when its page goes. Kept small, a cell is also one the heap
// hands out and takes back from its quickest lists. Other roles (check
// marks, fonts, row data) are stored as in any cell.
class CelulaTabela : public QTableWidgetItem {
public:
    explicit CelulaTabela(const QString& texto, int tipo = Type);

    CelulaTabela* comDica(const QString& dica);
    CelulaTabela* comCor(const QVariant& cor);
    CelulaTabela* alinhada(int alinhamento);

    QVariant data(int papel) const override;
    void setData(int papel, const QVariant& valor) override;

private:
    struct Extras {
        QString dica;
        QVariant cor;
    };
    Extras& extras();

    QString m_texto;
    std::unique_ptr<Extras> m_extras;
    int m_alinhamento = 0;
};
