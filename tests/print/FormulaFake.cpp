// Stand-in for the formula evaluator while its implementation is not in this tree: every
// evaluation fails with "Fórmula indisponível." and no result is ever cached. Delete this
// file when ZTCPGeradorS/print/Formula.cpp arrives.
#include "ZTCPGeradorS/print/Formula.h"

#include "platform/win/Records.h"

namespace {

constexpr const char* kIndisponivel = "Fórmula indisponível.";

}   // namespace

struct CFormula::Estado {
    CMemorias* memorias = nullptr;
    int referencias = 0;
};

CFormula::CFormula() : m_estado(new Estado) {}

CFormula::~CFormula()
{
    delete m_estado;
}

bool CFormula::Conecta(const char*)
{
    return false;
}

bool CFormula::Calcula(WORD, const char*, char* sMensagem)
{
    qk::CopyFixedText(sMensagem, TAMANHO_MENSAGEM_FORMULA, kIndisponivel);
    return false;
}

bool CFormula::CalculaTexto(const char*, int, int, char* sMensagem, TipoVariavel, WORD, BYTE, BYTE, BYTE)
{
    qk::CopyFixedText(sMensagem, TAMANHO_MENSAGEM_FORMULA, kIndisponivel);
    return false;
}

bool CFormula::BuscaResultado(char, WORD)
{
    return false;
}

void CFormula::ZeraResultado(WORD) {}

void CFormula::Desconecta() {}

const char* CFormula::TextoFormula() const
{
    return "";
}

TipoVariavel CFormula::TipoResultado() const
{
    return 0;
}

void* CFormula::EnderecoResultado() const
{
    return nullptr;
}

void CFormula::LimpaReferencias()
{
    m_estado->referencias = 0;
}

bool CFormula::AdicionaReferencia(TipoVariavel, void*)
{
    if (m_estado->referencias >= 4)
        return false;
    ++m_estado->referencias;
    return true;
}

void CFormula::DefineMemorias(CMemorias* memorias)
{
    m_estado->memorias = memorias;
}
