/*
 * Folds the stored nicknames in one query and keeps their owners in memory, so later questions
 * need no database. carregar puts the owners in a list and their positions in a hash; dono goes
 * from key to position to owner. dono compares keys as given, so callers fold them first with
 * CamposPaciente::chaveDoApelido.
 */
#include "patients/IndiceApelidos.h"

#include "patients/CamposPaciente.h"

#include <QSqlQuery>
#include <QVariant>

bool IndiceApelidos::carregar(int idProprio)
{
    esquecer();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT nome, apelido, COALESCE(estado, '') FROM meus_pacientes "
                             "WHERE COALESCE(apelido, '') != '' AND id != ?"));
    q.addBindValue(idProprio);
    if (!q.exec())
        return false;
    while (q.next()) {
        const QString chave = CamposPaciente::chaveDoApelido(q.value(1).toString());
        if (chave.isEmpty() || m_linhas.contains(chave))
            continue;
        // Taken before the append, the size is the new owner's position: 0 for the first.
        m_linhas.insert(chave, m_donos.size());
        m_donos.append({ q.value(0).toString(), q.value(2).toString() });
    }
    m_pronto = true;
    return true;
}

QString IndiceApelidos::dono(const QString& chave) const
{
    const auto linha = m_linhas.constFind(chave);
    if (linha == m_linhas.cend())
        return QString();
    const Dono& d = m_donos.at(*linha);
    const QString nome = d.nome.trimmed();
    const QString estado = d.estado.trimmed();
    if (estado.isEmpty() || estado == QLatin1String("Ativo"))
        return nome;
    return QStringLiteral("%1 (%2)").arg(nome, estado);
}

void IndiceApelidos::esquecer()
{
    m_linhas.clear();
    m_donos.clear();
    m_pronto = false;
}
