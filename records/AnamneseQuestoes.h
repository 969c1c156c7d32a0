#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The questions of each intake-form type. Answers are stored under each
// question's key, so a key never changes once forms were filled with it.
namespace AnamneseQuestoes {

enum class Resposta {
    Linha, // a short text
    Texto, // a text of several lines
    Escolha, // one of `opcoes` (the first, empty, meaning not answered)
};

struct Questao {
    QString secao;
    QString chave;
    QString pergunta;
    Resposta resposta = Resposta::Linha;
    QStringList opcoes;
};

// The questions of the type stored as `tipo` ("infantil" has its own; every
// other type asks the adult questions).
QList<Questao> doTipo(const QString& tipo);

} // namespace AnamneseQuestoes
