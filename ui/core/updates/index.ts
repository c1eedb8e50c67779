// Self-update: the rules, the state machine and its schedule, and what the shell shows.
export * from './updates.logic';
export { Updater, useUpdateState } from './updater';
export type { UpdatePhase, UpdateState, UpdaterDeps, ProgressEvent } from './updater';
export { updater, startUpdates, updatesSupported, checkManually, installManually } from './runtime';
export { UpdateNotice } from './UpdateNotice';
