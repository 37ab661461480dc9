// The program's message boxes as Qt message boxes: the platform's hook, installed once. On the
// offscreen platform a box is not shown and answers OK.
#pragma once

void InstalaCaixasMensagemQt();
