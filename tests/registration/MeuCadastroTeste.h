#pragma once

// The registration page's test bench: a fresh database, an optional stored
// registration, and ways to reach the page's widgets as a user would.

#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Telas.h"

#include "registration/MeuCadastro.h"
#include "ui/Caixa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace MeuCadastroTeste {

inline const QString kId = QStringLiteral("ABCDEFGH1234");

// A stored registration that passes every rule.
inline bool gravarCadastro()
{
    return BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome, profissao, crp, cpf, "
                                               "cep, email, celular, inicio_uso, id_sistema, "
                                               "dia_vencimento) VALUES (1, 'Lúcia Ramos', 'psicologia', "
                                               "'06/1234', '..-', '-', 'lucia@exemplo.com.br', "
                                               "'(11) 98888-7777', '2025-02-03', ?, 10)"),
        { kId });
}

template <typename T> T* achar(QWidget* pagina, const char* nome)
{
    return pagina->findChild<T*>(QLatin1String(nome));
}
inline QLineEdit* linha(QWidget* p, const char* nome)
{
    return achar<QLineEdit>(p, nome);
}
inline QComboBox* combo(QWidget* p, const char* nome)
{
    return achar<QComboBox>(p, nome);
}
inline QCheckBox* caixa(QWidget* p, const char* nome)
{
    return achar<QCheckBox>(p, nome);
}
inline QSpinBox* numero(QWidget* p, const char* nome)
{
    return achar<QSpinBox>(p, nome);
}
// The page's own button of that text; the invoice form and the accounts list
// embedded in tabs have buttons of the same names, which are not the page's.
inline QPushButton* botao(QWidget* p, const QString& texto)
{
    for (QPushButton* b : p->findChildren<QPushButton*>()) {
        bool embutido = false;
        for (QWidget* w = b->parentWidget(); w && w != p; w = w->parentWidget())
            embutido = embutido || qobject_cast<QDialog*>(w);
        if (b->text() == texto && !embutido)
            return b;
    }
    return nullptr;
}
inline void escolher(QComboBox* c, const QVariant& dado)
{
    c->setCurrentIndex(c->findData(dado));
}
inline QVariant coluna(const char* nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM meu_cadastro").arg(QLatin1String(nome)));
}
// The boxes shown since the last call as "title | text".
inline QStringList caixas()
{
    QStringList r;
    for (const Caixa::Registro& c : Caixa::mostradas())
        r << c.titulo + QStringLiteral(" | ") + c.texto;
    return r;
}

} // namespace MeuCadastroTeste
