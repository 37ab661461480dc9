// The shared asset loader: the assets of a report read once from the asset server, with the
// maps that find them by id and by account. The chart-level and plant-level reports create
// one on demand during their runs and delete it with themselves.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CCargaBens final {
public:
    CCargaBens() = default;
    // Frees the arrays, releases the server interfaces and destroys the maps.
    ~CCargaBens();
    CCargaBens(const CCargaBens&) = delete;
    CCargaBens& operator=(const CCargaBens&) = delete;

    // The server interfaces the loads read, held once connected.
    std::vector<qk::com::ComPtr<IUnknown>> m_servidores;
    // Ids of the loaded assets in load order, and their indexes by id and by account.
    std::vector<std::uint32_t> m_ids;
    std::map<std::uint32_t, std::size_t> m_porId;
    std::multimap<std::uint32_t, std::size_t> m_porConta;

    // Tests only: told of each loader that goes.
    static inline std::function<void(const CCargaBens&)> ganchoDestrutor;
};
