#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the forum page reads out of the server's replies, without widgets:
// the item texts, the paging numbers, the query of the topic list and which
// actions a message card offers. Replies of any shape give the texts and
// defaults of the page, never garbage.
namespace ForumDados {

// A string key; empty when missing or of another type.
QString texto(const QJsonObject& o, const char* chave);
// An integer key; `padrao` when missing, of another type or not a whole
// number that fits.
int inteiro(const QJsonObject& o, const char* chave, int padrao = 0);
// A boolean key; false when missing or of another type.
bool logico(const QJsonObject& o, const char* chave);
// An object key; empty when missing or of another type.
QJsonObject objeto(const QJsonObject& o, const char* chave);

// "  (1 nova)", "  (3 novas)"; empty for 0 or less.
QString textoNovas(int naoLidas);

// The area chooser's item of one group: "👥 nome", unread count, admin mark;
// the name cut as every name from the server is (RotuloNome::cortar).
QString textoItemGrupo(const QJsonObject& grupo);

// A page and its number of pages as the reply gives them: both at least 1,
// the page never past the last.
struct Paginacao {
    int pagina = 1;
    int total = 1;
};
Paginacao lerPaginacao(const QJsonObject& corpo);

// The query of the topic list, every value percent-encoded: pagina, then
// busca, incluir_ocultos and escopo/grupo_id, each only when it applies.
QString consultaAssuntos(int pagina, const QString& busca, bool incluirOcultos, const QString& grupo);

// The two lines of a topic list item, the title and the author's name cut
// as every name from the server is.
QString textoItemAssunto(const QJsonObject& assunto);

// A line that shows a name from the server between fixed words, as a
// RotuloNome shows it (the name cut and elided, the words whole).
struct ComNome {
    QString antes;
    QString nome;
    QString depois;
};

// "Aberto por %1 (%2) em %3%4" under the open topic's title.
ComNome textoInfoAssunto(const QJsonObject& assunto);

// A message card's author line.
ComNome linhaAutor(const QJsonObject& mensagem, bool podeModerar);

// An attachment's link text; "&" doubled so that it is no shortcut marker.
QString textoBotaoAnexo(const QJsonObject& anexo);

// The end of a message's edit window; invalid when it does not parse.
QDateTime editavelAte(const QJsonObject& mensagem);

// The actions of a message card, by who the user is and where.
struct Acoes {
    bool editar = false;
    bool apagar = false;
    bool denunciar = false;
    bool ocultar = false;
    bool reexibir = false;
    bool suspender = false;
    int denuncias = 0; // open reports shown, 0 for none
};
Acoes acoesDaMensagem(
    const QJsonObject& mensagem, bool podeModerar, bool moderador, bool areaGeral, const QDateTime& agoraUtc);

} // namespace ForumDados
