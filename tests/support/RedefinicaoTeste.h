#pragma once

#include "ui/DolvekAcesso.h"

class QWidget;

// The access module as a test of "Esqueci minha senha" needs it: the reset
// configured, a server call that never answers (so its window waits for the
// user), and a server token only when `comAcesso` (without one the reset only
// says this computer has no access). The rest is kept from `base`.
DolvekAcesso::Configuracao redefinicaoSemResposta(DolvekAcesso::Configuracao base, bool comAcesso);

// Presses "Esqueci minha senha" of the shown `janela` from the keyboard, as
// the user would with the focus on it; when `abreJanela`, the reset window
// that opens is closed unanswered. True when a reset window opened.
bool esqueciSemRedefinir(QWidget* janela, bool abreJanela);
