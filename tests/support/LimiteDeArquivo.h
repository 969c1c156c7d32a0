#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk that fills up, for the tests of writes: while a LimiteDeArquivo is
// alive no file of this process may grow beyond the given size, and a write
// past it fails (EFBIG) instead of killing the process. The database file is
// held to the same limit, so keep the scope to the write under test.
class LimiteDeArquivo {
public:
    explicit LimiteDeArquivo(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_antes);
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit novo = m_antes;
        novo.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &novo);
    }
    ~LimiteDeArquivo()
    {
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }
    LimiteDeArquivo(const LimiteDeArquivo&) = delete;
    LimiteDeArquivo& operator=(const LimiteDeArquivo&) = delete;

private:
    rlimit m_antes {};
    void (*m_sinal)(int) = nullptr;
};
