// The movement list of an asset report: files of the period's movements and the interfaces
// that wrote them. No request constructs one; the chart-level report deletes one it holds,
// and the deletion closes it (Fecha) first.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "platform/win/ArquivoC.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class CListaMovimentos final {
public:
    CListaMovimentos() = default;
    // Closes through Fecha.
    ~CListaMovimentos();
    CListaMovimentos(const CListaMovimentos&) = delete;
    CListaMovimentos& operator=(const CListaMovimentos&) = delete;

    // Closes the files and releases the interfaces; may run any number of times.
    void Fecha();

    std::vector<qk::ArquivoC> m_arquivos;
    std::vector<qk::com::ComPtr<IUnknown>> m_interfaces;

    // Tests only: told of each Fecha.
    static inline std::function<void(const CListaMovimentos&)> ganchoFecha;
};
