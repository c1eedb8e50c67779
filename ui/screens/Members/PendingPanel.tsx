// "În așteptare": role changes and invitations not applied yet, with one action running at a time.
import { Button, Panel, StatusPill } from '../../core/toolkit';
import type { PendingAction, PendingItem } from './members.logic';

const LABELS: Record<PendingAction, string> = { confirm: 'Confirmă', resend: 'Retrimite', cancel: 'Anulează' };

export interface PendingPanelProps {
  items: readonly PendingItem[];
  /** The action running now (`kind:id:action`), if any: every other action waits for it. */
  running: string | null;
  onAction: (item: PendingItem, action: PendingAction) => void;
}

export function PendingPanel({ items, running, onAction }: PendingPanelProps) {
  return (
    <Panel title="În așteptare" subtitle="Invitații și schimbări de rol care nu s-au aplicat încă." className="mem-pending">
      <ul className="mem-pending__list">
        {items.map((item) => (
          <li key={`${item.kind}:${item.id}`} className="mem-pending__item" data-pending={item.title}>
            <div className="mem-pending__text">
              <div className="mem-pending__title">{item.title}</div>
              <div className="mem-pending__detail">{item.detail}</div>
            </div>
            <StatusPill label={item.status} tone="warn" />
            <div className="mem-pending__actions">
              {item.actions.map((action) => {
                const key = `${item.kind}:${item.id}:${action}`;
                return (
                  <Button
                    key={action}
                    size="sm"
                    variant={action === 'confirm' ? 'primary' : action === 'cancel' ? 'ghost' : 'secondary'}
                    disabled={running !== null}
                    loading={running === key}
                    onClick={() => onAction(item, action)}
                  >
                    {LABELS[action]}
                  </Button>
                );
              })}
            </div>
          </li>
        ))}
      </ul>
    </Panel>
  );
}
