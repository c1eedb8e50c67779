// Replaced at run time by the host (DOMUSVERA_API_BASE) and by the substitute service.
