// The host's side of the access module: this program's texts and callbacks.
#include "ui/AuthSistema.h"

#include "app/Preferencias.h"
#include "records/CryptoProntuario.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "ui/DolvekAcesso.h"

#include <QSettings>

namespace AuthSistema {
namespace {

// Where the user is sent when the reset cannot help; a setting, so a practice
// can be pointed at another desk without a new build.
QString emailSuporte()
{
    return Preferencias::loja()
        .value(QStringLiteral("suporte/email"), QStringLiteral("suporte@orvela.com.br"))
        .toString();
}

} // namespace

void configurarModuloAcesso()
{
    DolvekAcesso::Configuracao c;
    c.nomePrograma = QStringLiteral("Orvela");
    c.contatoSuporte = QStringLiteral("Fale com o suporte: ") + emailSuporte() + QStringLiteral(".");
    c.emailDoCadastro = QStringLiteral("do cadastro do seu consultório");
    c.nomeDoAberto = QStringLiteral("o consultório");
    c.avisoRedefinicao = QStringLiteral(
        "<b>Atenção:</b> isto redefine só a senha de <b>acesso ao programa</b>. A senha do "
        "<b>Prontuário</b> é outra e <b>não pode ser recuperada</b>: ela não é alterada por aqui.");
    c.notaAposRedefinir = QStringLiteral("A senha do Prontuário não mudou.");
    c.dicaEsqueciSenha = QStringLiteral("Redefine a senha de acesso ao programa (não a do Prontuário) por "
                                        "um código enviado ao e-mail do cadastro");
    c.dicaFechar = QStringLiteral("Fecha o Orvela (com o backup e tudo o que ele faz ao fechar)");

    c.loginAtual = &AuthSistema::loginAtual;
    c.verificarSenha = &AuthSistema::verificar;
    c.gravarSenha = &AuthSistema::definirLoginSenha;
    c.tokenServidor = &tokenApi;
    c.prepararRedefinicao = &Sessao::prepararParaSenha;
    c.chamarServidor = [](QNetworkAccessManager* nam, const QString& caminho, const QJsonObject& corpo,
                           DolvekAcesso::Configuracao::Pronto pronto) {
        ApiHttp::requisitar(nam, QByteArrayLiteral("POST"), caminho, &corpo,
            [pronto](int status, const QJsonObject& resposta, const QString&) { pronto(status, resposta); });
    };
    c.minutosInatividade = &AuthSistema::minutosInatividade;
    // The lock wipes the record key first, so the clinical record asks for
    // its own password again after an unlock.
    c.antesDeBloquear = [] { CryptoProntuario::instancia().travar(); };
    DolvekAcesso::configurar(c);
}

} // namespace AuthSistema
