// The audit tool's command line: each switch letter (case-sensitive), numbers as atoi and
// atol read them, texts cut to their fields, and the tokens of switch F printed byte for byte.
#include "ZTCPAuditoria/ZTParametros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The record filled from an argument vector (the program's name first).
struct Linha {
    // Runs one whole parse during construction, so a test only reads parametros and saida
    // afterwards. The vector is taken by value because the program's name is put in front of it.
    explicit Linha(std::vector<std::string> argumentos)
    {
        argumentos.insert(argumentos.begin(), "ZTCPAuditoria");
        std::vector<const char*> argv;
        // The pointers are taken only after the insert: inserting moves the strings, and pointers
        // collected earlier would dangle. They stay valid through the call because argumentos
        // lives until the constructor ends.
        for (const auto& a : argumentos)
            argv.push_back(a.c_str());
        // GoogleTest allows one stdout capture at a time, so it is opened and closed around this
        // single call; a test can then build several Linha objects in turn.
        testing::internal::CaptureStdout();
        ParseCommandLine(parametros, static_cast<int>(argv.size()), argv.data());
        saida = testing::internal::GetCapturedStdout();
    }
    CZTParametros parametros;
    std::string saida;
};

TEST(ZTParametros, DefaultsOfTheRecord)
{
    CZTParametros p;
    EXPECT_STREQ(p.m_sEmpresa, "");
    EXPECT_EQ(p.m_iUsuario, 0);
    EXPECT_EQ(p.m_lSecao, 0);
    EXPECT_EQ(p.m_cP, 'n');
    EXPECT_EQ(p.m_cH, 0);
    EXPECT_EQ(p.m_cModo, 0);
    EXPECT_EQ(p.m_hFNumero, 0);
}

// One number text and what -U, /L and -T make of it. The last column differs because m_cT keeps
// the low 8 bits, unsigned: -3 gives 253, 300 gives 300 - 256 = 44 and 70000 (0x11170) gives 0x70
// = 112.
struct CasoNumero {
    const char* argumento;
    std::int32_t usuario;
    std::int32_t secao;
    int t;
};

class NumerosDaLinha : public testing::TestWithParam<CasoNumero> {};

TEST_P(NumerosDaLinha, ReadAsAtoiAndAtolRead)
{
    const CasoNumero& caso = GetParam();
    Linha u({std::string("-U") + caso.argumento});
    EXPECT_EQ(u.parametros.m_iUsuario, caso.usuario) << caso.argumento;
    // A slash introduces a switch just as a dash does.
    Linha l({std::string("/L") + caso.argumento});
    EXPECT_EQ(l.parametros.m_lSecao, caso.secao) << caso.argumento;
    Linha t({std::string("-T") + caso.argumento});
    EXPECT_EQ(t.parametros.m_cT, caso.t) << caso.argumento;
}

// Leading blanks and a sign are accepted, reading stops at the first non-digit, and a text without
// digits, the empty one included, gives 0.
INSTANTIATE_TEST_SUITE_P(Tabela, NumerosDaLinha,
                         testing::Values(CasoNumero{"7", 7, 7, 7}, CasoNumero{"  42", 42, 42, 42},
                                         CasoNumero{"-3", -3, -3, 253}, CasoNumero{"+12abc", 12, 12, 12},
                                         CasoNumero{"abc", 0, 0, 0}, CasoNumero{"", 0, 0, 0},
                                         CasoNumero{"70000", 70000, 70000, 112},
                                         CasoNumero{"300", 300, 300, 44}));

TEST(ZTParametros, EachSwitchLetterSetsItsFieldAndLowerCaseNothing)
{
    Linha todos({"-EX1", "-U5", "-L9", "-A", "-G", "-H", "-J", "-M", "-P", "-R", "-W", "-Dtexto d", "-#ZTEFCiap"});
    const CZTParametros& p = todos.parametros;
    EXPECT_STREQ(p.m_sEmpresa, "X1");
    EXPECT_EQ(p.m_iUsuario, 5);
    EXPECT_EQ(p.m_lSecao, 9);
    EXPECT_EQ(p.m_iA, 1);
    EXPECT_EQ(p.m_cG, 'G');
    EXPECT_EQ(p.m_cH, 's');
    EXPECT_EQ(p.m_cJ, 'J');
    EXPECT_EQ(p.m_bM, 1);
    EXPECT_EQ(p.m_cP, 's');
    EXPECT_EQ(p.m_bR, 1);
    EXPECT_EQ(p.m_bW, 1);
    EXPECT_STREQ(p.m_sD, "texto d");
    EXPECT_EQ(p.m_cModo, 'S');

    Linha minusculas({"-eX1", "-u5", "-l9", "-p", "-aX", "EX2"});
    EXPECT_STREQ(minusculas.parametros.m_sEmpresa, "") << "a lower-case letter is no switch";
    EXPECT_EQ(minusculas.parametros.m_iUsuario, 0);
    EXPECT_EQ(minusculas.parametros.m_lSecao, 0);
    EXPECT_EQ(minusculas.parametros.m_cP, 'n');
    EXPECT_EQ(minusculas.parametros.m_iA, 0);
    EXPECT_EQ(minusculas.parametros.m_strFileName, "EX2") << "not a switch: the file name";

    // The mode stays 0 for a text one letter short of the one above, and for the switch with no
    // text at all.
    Linha outroModo({"-#ZTEFCia", "-#"});
    EXPECT_EQ(outroModo.parametros.m_cModo, 0);
}

TEST(ZTParametros, OverLongValuesAreCutWithTheirTerminator)
{
    const std::string longo(300, 'x');
    Linha l({"-E" + longo, "-D" + longo});
    EXPECT_EQ(std::string(l.parametros.m_sEmpresa), std::string(63, 'x'));
    // The switch text is cut at 127 characters first: 126 of them after the letter.
    EXPECT_EQ(std::string(l.parametros.m_sD), std::string(126, 'x'));
}

TEST(ZTParametros, SeparaTokensPrintsAndFilesTheTokens)
{
    Linha l({"-F12#AB#C"});
    EXPECT_EQ(l.saida, "12#AB#C\n\nTokens:\n 12\n AB\n C\n");
    EXPECT_EQ(l.parametros.m_bF, 1);
    EXPECT_EQ(l.parametros.m_hFNumero, 12);
    EXPECT_STREQ(l.parametros.m_sFTexto1, "AB");
    EXPECT_STREQ(l.parametros.m_sFTexto2, "C");

    // Neighbouring # signs yield no empty token, so 70000 comes first despite the leading ##. The
    // seven tokens are printed whole; the cuts below apply only to the stored copies, and 70000 -
    // 65536 = 4464 remains of the number.
    Linha todos({"-F##70000#texto-um-muito-longo#abcdef#3#4444444444#5#6##"});
    EXPECT_EQ(todos.saida,
              "##70000#texto-um-muito-longo#abcdef#3#4444444444#5#6##\n\nTokens:\n 70000\n texto-um-muito-longo\n"
              " abcdef\n 3\n 4444444444\n 5\n 6\n");
    EXPECT_EQ(todos.parametros.m_hFNumero, 4464) << "low 16 bits";
    EXPECT_STREQ(todos.parametros.m_sFTexto1, "texto-um-muit");
    EXPECT_STREQ(todos.parametros.m_sFTexto2, "abc");
    EXPECT_STREQ(todos.parametros.m_sFTexto3, "3");
    EXPECT_STREQ(todos.parametros.m_sFTexto4, "4444444");
    EXPECT_STREQ(todos.parametros.m_sFTexto5, "5");
}

}   // namespace
