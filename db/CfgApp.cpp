/*
 * Reads and writes the single settings row; the load and both saves first make sure it exists,
 * since an UPDATE matching no row succeeds yet stores nothing.
 */
#include "db/CfgApp.h"

#include <QSqlQuery>
#include <QVariant>

void CfgApp::garantirLinha()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT id FROM cfg_app WHERE id = 1")) && q.next())
        return;
    // Reached when the row is missing and also when the SELECT itself fails.
    QSqlQuery inserir;
    inserir.exec(QStringLiteral("INSERT INTO cfg_app (id) VALUES (1)"));
}

CfgApp CfgApp::carregar()
{
    CfgApp c;
    garantirLinha();
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT tema, janela_largura, janela_altura, janela_pos_x, janela_pos_y FROM "
                              "cfg_app WHERE id = 1"))
        && q.next()) {
        // Indexes follow the SELECT list, size before position; a NULL column would replace the
        // member's default with empty text or 0.
        c.tema = q.value(0).toString();
        c.janelaLargura = q.value(1).toInt();
        c.janelaAltura = q.value(2).toInt();
        c.janelaPosX = q.value(3).toInt();
        c.janelaPosY = q.value(4).toInt();
    }
    return c;
}

void CfgApp::salvarTema(const QString& chave)
{
    garantirLinha();
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE cfg_app SET tema = ? WHERE id = 1"));
    q.addBindValue(chave);
    q.exec();
}

void CfgApp::salvarJanela(int x, int y, int largura, int altura)
{
    garantirLinha();
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE cfg_app SET janela_pos_x = ?, janela_pos_y = ?, janela_largura = ?, "
                             "janela_altura = ? WHERE id = 1"));
    // Bound by position, so the order must match the SET list: position first, then size.
    q.addBindValue(x);
    q.addBindValue(y);
    q.addBindValue(largura);
    q.addBindValue(altura);
    q.exec();
}
