#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Who owns each folded nickname of the register: read once, then every
// nickname check of the patient form is one look-up instead of a read and
// fold of every row. Nothing of it is stored.
class IndiceApelidos {
public:
    // Reads the nicknames of every patient but `idProprio` (0 excludes no
    // one). False when the register cannot be read: the index is then empty
    // and not ready, so nothing collides and the next use reads again.
    bool carregar(int idProprio);

    bool pronto() const { return m_pronto; }

    // The owner of `chave` (a folded nickname): the name, with the state in
    // parentheses when not active; empty when nobody has it. When several
    // rows fold to the same key, the first one read decides.
    QString dono(const QString& chave) const;

    // Forgets what was read, so the next use reads the register again.
    void esquecer();

private:
    struct Dono {
        QString nome;
        QString estado;
    };
    QHash<QString, qsizetype> m_linhas; // key -> index in m_donos
    QList<Dono> m_donos;
    bool m_pronto = false;
};
