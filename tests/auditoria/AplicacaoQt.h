// The one QApplication of the test program, made on first use on the offscreen platform (ctest
// sets QT_QPA_PLATFORM; a run by hand gets it here).
#pragma once

#include <QApplication>

#include <cstdlib>

inline QApplication& AplicacaoQt()
{
    static int argc = 1;
    static char nome[] = "test_auditoria";
    static char* argv[] = {nome, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* aplicacao = new QApplication(argc, argv);
    return *aplicacao;
}
