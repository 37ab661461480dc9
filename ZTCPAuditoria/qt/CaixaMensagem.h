// The program's message boxes as Qt message boxes: the platform's hook, installed once.
#pragma once

void InstalaCaixasMensagemQt();
